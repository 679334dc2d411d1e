// State and operations of the system-queue panel (CUPS).

import { useCallback, useState } from "react";
import {
  cupsAddUsbPrinter,
  cupsDriverStatus,
  cupsGetPreferred,
  cupsListPrinters,
  cupsListUsbDevices,
  cupsOpenSystemPrinters,
  cupsOpenXprinterDriverPage,
  cupsPrintRaw,
  cupsRepairPrinter,
  preferCupsQueue,
  restorePreferredCupsQueue,
  type CupsDriverStatus,
  type CupsPreferred,
  type CupsPrinter,
  type CupsUsbDevice,
} from "../cups";
import { normalizePaperWidth } from "../nativeCall";
import type { PaperWidth } from "./Choice";
import { usePanelOperations } from "./usePanelOperations";

const FAILED = "Falha na operação USB.";
const PAPER_FAILED = "Falha ao salvar largura do papel.";

interface Lists {
  driver: CupsDriverStatus | null;
  queues: CupsPrinter[];
  usbDevices: CupsUsbDevice[];
  preferred: CupsPreferred | null;
}

async function readQueues(): Promise<Lists> {
  const restored = await restorePreferredCupsQueue();
  const [driver, queues, usbDevices, stored] = await Promise.all([
    cupsDriverStatus(),
    cupsListPrinters(),
    cupsListUsbDevices(),
    cupsGetPreferred(),
  ]);
  return { driver, queues, usbDevices, preferred: restored ?? stored };
}

export function useSystemQueues() {
  const [lists, setLists] = useState<Lists>({ driver: null, queues: [], usbDevices: [], preferred: null });
  const [width, setWidth] = useState<PaperWidth>(80);
  const apply = useCallback((next: Lists) => {
    setLists(next);
    if (next.preferred?.paperWidth != null) setWidth(normalizePaperWidth(next.preferred.paperWidth));
  }, []);
  const ops = usePanelOperations(readQueues, apply, "Falha ao carregar impressoras do sistema.");

  const prefer = (queue: { name: string; displayName: string }, paperWidth: number = width) =>
    preferCupsQueue({
      name: queue.name,
      displayName: queue.displayName,
      paperWidth: normalizePaperWidth(paperWidth),
    });

  const printTest = (queue: { name: string; displayName: string }, bytes: Uint8Array) =>
    cupsPrintRaw(queue.name, bytes).then(() => `Teste enviado para ${queue.displayName}.`);

  return {
    ...lists,
    width,
    busy: ops.busy,
    notice: ops.notice,
    error: ops.error,
    failure: ops.failure,
    tested: ops.tested,
    openDriverPage: () => ops.run("driver", FAILED, () => cupsOpenXprinterDriverPage()),
    openSystemPrinters: () => ops.run("settings", FAILED, () => cupsOpenSystemPrinters()),
    refresh: () => ops.run("refresh", FAILED, async () => null),
    testPreferred: () => {
      const preferred = lists.preferred;
      return preferred
        ? ops.runTest("test", FAILED, width, (bytes) => printTest(preferred, bytes))
        : Promise.resolve();
    },
    addQueue: (device: CupsUsbDevice) =>
      ops.run(`add:${device.uri}`, FAILED, async () => {
        const queue = await cupsAddUsbPrinter(device.uri, device.displayName, width);
        await prefer(queue);
        return `Fila ${queue.displayName} criada e marcada como preferida.`;
      }),
    repair: (queue: CupsPrinter) =>
      ops.run(`repair:${queue.name}`, FAILED, async () => {
        const fixed = await cupsRepairPrinter(queue.name, width);
        await prefer(fixed);
        const model = fixed.ppdModel ? ` (${fixed.ppdModel})` : "";
        return `PPD corrigido para recibo${model}. Jobs antigos cancelados.`;
      }),
    preferQueue: (queue: CupsPrinter) =>
      ops.run(queue.name, FAILED, async () => {
        await prefer(queue);
        return `${queue.displayName} definida como preferida.`;
      }),
    testQueue: (queue: CupsPrinter) =>
      ops.runTest(`test:${queue.name}`, FAILED, width, async (bytes) => {
        await prefer(queue);
        return printTest(queue, bytes);
      }),
    changeWidth: async (next: PaperWidth) => {
      if (ops.isRunning()) return;
      setWidth(next);
      const preferred = lists.preferred;
      if (preferred) await ops.run("paper", PAPER_FAILED, () => prefer(preferred, next).then(() => null));
    },
  };
}

export type SystemQueuesModel = ReturnType<typeof useSystemQueues>;
