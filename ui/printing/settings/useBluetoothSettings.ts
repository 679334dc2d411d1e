// State and operations of the Bluetooth section. Every operation marks what is
// busy, runs, reloads the section and turns a failure into the section's error.

import { useCallback, useEffect, useRef, useState } from "react";
import { useBluetoothPrinter } from "../BluetoothPrinterProvider";
import {
  adoptConnectedBluetoothPrinter,
  btAdapterStatus,
  btConnect,
  btConnectionStatus,
  btDisconnect,
  btGetPreferred,
  btListDevices,
  btPair,
  btPrintRaw,
  btScanStart,
  btScanStop,
  btSetPreferred,
  type BtAdapterStatus,
  type BtConnectionStatus,
  type BtDevice,
  type PreferredDevice,
} from "../bluetooth";
import { normalizePaperWidth } from "../nativeCall";
import type { PaperWidth } from "./Choice";
import { usePanelOperations } from "./usePanelOperations";

export const SCAN_DURATION_MS = 15_000;
export const SCAN_LIST_INTERVAL_MS = 1_500;

const LOAD_FAILED = "Falha ao carregar Bluetooth.";
const OPERATION_FAILED = "Falha na operação Bluetooth.";
const SCAN_FAILED = "Falha no scan Bluetooth.";
const PAPER_FAILED = "Falha ao salvar largura do papel.";

interface Snapshot {
  adapter: BtAdapterStatus | null;
  devices: BtDevice[];
  status: BtConnectionStatus | null;
  preferred: PreferredDevice | null;
}

const empty: Snapshot = { adapter: null, devices: [], status: null, preferred: null };

async function readSection(): Promise<Snapshot> {
  const [adapter, devices, status, stored] = await Promise.all([
    btAdapterStatus(),
    btListDevices(),
    btConnectionStatus(),
    btGetPreferred(),
  ]);
  const adopted = await adoptConnectedBluetoothPrinter();
  return { adapter, devices, status, preferred: adopted ?? stored };
}

export function useBluetoothSettings() {
  const { refresh } = useBluetoothPrinter();
  const [snapshot, setSnapshot] = useState<Snapshot>(empty);
  const [width, setWidth] = useState<PaperWidth>(80);
  const [scanning, setScanning] = useState(false);
  const scanTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const apply = useCallback(
    (next: Snapshot) => {
      setSnapshot(next);
      if (next.preferred?.paperWidth != null) setWidth(normalizePaperWidth(next.preferred.paperWidth));
      void refresh();
    },
    [refresh],
  );
  const ops = usePanelOperations(readSection, apply, LOAD_FAILED);
  const run = ops.run;

  useEffect(() => {
    if (!scanning) return;
    const timer = setInterval(() => {
      btListDevices()
        .then((devices) => setSnapshot((current) => ({ ...current, devices })))
        .catch((reason: unknown) => console.warn("[bluetooth] list during scan failed:", reason));
    }, SCAN_LIST_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [scanning]);

  const storePreferred = async (device: { id: string; name: string }, paperWidth: number) => {
    const record: PreferredDevice = {
      id: device.id,
      name: device.name,
      paperWidth: normalizePaperWidth(paperWidth),
    };
    await btSetPreferred(record);
    setSnapshot((current) => ({ ...current, preferred: record }));
    setWidth(normalizePaperWidth(record.paperWidth));
  };

  const stopScanSoon = () => {
    if (scanTimer.current) clearTimeout(scanTimer.current);
    // A started scan ends on its own even when the screen was left meanwhile.
    scanTimer.current = setTimeout(() => {
      scanTimer.current = null;
      btScanStop()
        .catch((reason: unknown) => console.warn("[bluetooth] scan stop failed:", reason))
        .finally(() => setScanning(false));
    }, SCAN_DURATION_MS);
  };

  return {
    ...snapshot,
    width,
    scanning,
    busy: ops.busy,
    error: ops.error,
    tested: ops.tested,
    startScan: () =>
      run("scan", SCAN_FAILED, async () => {
        await btScanStart();
        setScanning(true);
        stopScanSoon();
      }),
    stopScan: () =>
      run("scan", SCAN_FAILED, async () => {
        if (scanTimer.current) clearTimeout(scanTimer.current);
        scanTimer.current = null;
        await btScanStop();
        setScanning(false);
      }),
    disconnect: () => run("disconnect", OPERATION_FAILED, () => btDisconnect()),
    pair: (device: BtDevice) => run(device.id, OPERATION_FAILED, () => btPair(device.id)),
    connect: (device: BtDevice) =>
      run(device.id, OPERATION_FAILED, async () => {
        await btConnect(device.id);
        await storePreferred(device, width);
      }),
    prefer: (device: BtDevice) => run(device.id, OPERATION_FAILED, () => storePreferred(device, width)),
    testPrint: (device: BtDevice) =>
      ops.runTest(device.id, OPERATION_FAILED, width, (bytes) => btPrintRaw(bytes)),
    changeWidth: (next: PaperWidth) => {
      // The running operation may be storing the device at the width shown now.
      if (ops.isRunning()) return Promise.resolve();
      const normalized = normalizePaperWidth(next);
      setWidth(normalized);
      const preferred = snapshot.preferred;
      if (!preferred) return Promise.resolve();
      return run("paper", PAPER_FAILED, () => storePreferred(preferred, normalized));
    },
  };
}

export type BluetoothSettingsModel = ReturnType<typeof useBluetoothSettings>;
