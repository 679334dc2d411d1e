// What the wired destination has at hand when the print dialog opens: the preferred serial port and
// whether it is connected, the preferred CUPS queue, and the paper width stored with them.

import { cupsGetPreferred, restorePreferredCupsQueue, type CupsPreferred } from "./cups";
import { canUseCups, canUseSerial, normalizePaperWidth } from "./nativeCall";
import { usbConnectionStatus, usbGetPreferred, type UsbPreferred } from "./serial";

export interface WiredState {
  done: boolean;
  serialPort: UsbPreferred | null;
  serialConnected: boolean;
  cupsQueue: CupsPreferred | null;
  width: 58 | 80 | null;
  seq: number;
}

export const emptyWired = (seq: number): WiredState => ({
  done: true,
  serialPort: null,
  serialConnected: false,
  cupsQueue: null,
  width: null,
  seq,
});

export const knownWidth = (width: number | null | undefined) =>
  width === undefined || width === null ? null : normalizePaperWidth(width);

export async function checkWired(): Promise<Omit<WiredState, "seq" | "done">> {
  const serial = canUseSerial()
    ? Promise.all([usbGetPreferred(), usbConnectionStatus()])
    : Promise.resolve([null, null] as const);
  const cups = canUseCups()
    ? cupsGetPreferred().then(async (queue) => (queue?.name ? queue : await restorePreferredCupsQueue()))
    : Promise.resolve(null);
  const [[port, status], queue] = await Promise.all([serial, cups]);
  const cupsQueue = queue?.name ? queue : null;
  return {
    serialPort: port?.path ? port : null,
    serialConnected: Boolean(status?.connected && status.path),
    cupsQueue,
    width: knownWidth(queue?.paperWidth) ?? knownWidth(port?.paperWidth),
  };
}
