// State and operations of the serial-port panel.

import { useCallback, useState } from "react";
import { normalizePaperWidth } from "../nativeCall";
import {
  usbConnect,
  usbConnectionStatus,
  usbDisconnect,
  usbGetPreferred,
  usbListPorts,
  usbPrintRaw,
  usbSetPreferred,
  type UsbConnectionStatus,
  type UsbPort,
  type UsbPreferred,
} from "../serial";
import type { PaperWidth } from "./Choice";
import { usePanelOperations } from "./usePanelOperations";

const FAILED = "Falha na operação USB.";
const PAPER_FAILED = "Falha ao salvar largura do papel.";
export const CONNECT_FIRST = "Conecte uma porta USB primeiro (botão Conectar) e depois teste.";

interface Lists {
  ports: UsbPort[];
  preferred: UsbPreferred | null;
  status: UsbConnectionStatus | null;
}

export const samePath = (a: string | null | undefined, b: string | null | undefined): boolean =>
  typeof a === "string" && typeof b === "string" && a.toLowerCase() === b.toLowerCase();

async function readPorts(): Promise<Lists> {
  const [ports, preferred, status] = await Promise.all([
    usbListPorts(),
    usbGetPreferred(),
    usbConnectionStatus(),
  ]);
  return { ports, preferred, status };
}

export function useSerialPanel() {
  const [lists, setLists] = useState<Lists>({ ports: [], preferred: null, status: null });
  const [width, setWidth] = useState<PaperWidth>(80);
  const apply = useCallback((next: Lists) => {
    setLists(next);
    if (next.preferred?.paperWidth != null) setWidth(normalizePaperWidth(next.preferred.paperWidth));
  }, []);
  const ops = usePanelOperations(readPorts, apply, "Falha ao carregar USB.");
  const connectedPath = lists.status?.connected && lists.status.path ? lists.status.path : null;

  const testPrint = () => {
    if (!connectedPath) {
      ops.setError(CONNECT_FIRST);
      return Promise.resolve();
    }
    const label = lists.status?.name || connectedPath;
    return ops.runTest("test", FAILED, width, async (bytes) => {
      await usbPrintRaw(connectedPath, bytes);
      return `Teste enviado para ${label}. Confira se a impressora imprimiu a comanda de teste.`;
    });
  };

  return {
    ...lists,
    connectedPath,
    width,
    busy: ops.busy,
    notice: ops.notice,
    error: ops.error,
    failure: ops.failure,
    tested: ops.tested,
    refresh: () => ops.run("refresh", FAILED, async () => null),
    connect: (port: UsbPort) =>
      ops.run(`connect:${port.path}`, FAILED, async () => {
        const connected = await usbConnect(port.path, port.name, width);
        setLists((current) => ({ ...current, preferred: connected }));
        return `Conectada em ${connected.name}. Agora você pode testar a impressão.`;
      }),
    disconnect: () =>
      ops.run("disconnect", FAILED, async () => {
        await usbDisconnect();
        return "Impressora USB desconectada.";
      }),
    testPrint,
    changeWidth: async (next: PaperWidth) => {
      if (ops.isRunning()) return;
      setWidth(next);
      const preferred = lists.preferred;
      if (!preferred) return;
      await ops.run("paper", PAPER_FAILED, async () => {
        await usbSetPreferred({ path: preferred.path, name: preferred.name, paperWidth: next });
        return null;
      });
    },
  };
}

export type SerialPanelModel = ReturnType<typeof useSerialPanel>;
