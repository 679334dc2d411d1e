// Whether a kitchen printer is ready right now: a preferred printer of any transport that is
// connected (Bluetooth, serial) or accepting jobs (CUPS). A ready two-way printer is also asked
// for its own state; what it reports (no paper, cover open, off-line) is kept for the board's
// notice until the next check.

import { useSyncExternalStore } from "react";
import { hasNativeBridge } from "../native/bridge";
import { btConnectionStatus, btGetPreferred, btPrinterStatus, type BtConnectionStatus } from "./bluetooth";
import { cupsGetPreferred, cupsListPrinters, type CupsPrinter } from "./cups";
import { canUseBluetooth, canUseCups, canUseSerial, sameId } from "./nativeCall";
import { startupReconnectsSettled } from "./startupGate";
import {
  usbConnectionStatus,
  usbGetPreferred,
  usbPrinterStatus,
  type PrinterStatusReply,
  type UsbConnectionStatus,
} from "./serial";

/** What stops a connected printer from printing, as the printer itself reports it. */
export type PrinterProblem = "paper-end" | "cover-open" | "offline" | "error";

interface Readiness {
  ready: boolean;
  problem: PrinterProblem | null;
}

const NOT_READY: Readiness = { ready: false, problem: null };

function problemOf(reply: PrinterStatusReply | null): PrinterProblem | null {
  if (!reply || reply.status === "ok" || reply.status === "silent") return null;
  return reply.status;
}

async function bluetoothReady(askPrinter: boolean): Promise<Readiness> {
  const [preferred, status] = await Promise.all([
    btGetPreferred().catch(() => null),
    btConnectionStatus().catch((): BtConnectionStatus => ({
      connected: false,
      deviceId: null,
      deviceName: null,
    })),
  ]);
  if (!preferred || !status.connected) return NOT_READY;
  if (status.deviceId && !sameId(status.deviceId, preferred.id)) return NOT_READY;
  if (!askPrinter) return { ready: true, problem: null };
  const reply = await btPrinterStatus().catch(() => null);
  return { ready: true, problem: problemOf(reply) };
}

async function serialReady(askPrinter: boolean): Promise<Readiness> {
  const [preferred, status] = await Promise.all([
    usbGetPreferred().catch(() => null),
    usbConnectionStatus().catch((): UsbConnectionStatus => ({ connected: false, path: null, name: null })),
  ]);
  if (!preferred?.path || !status.connected) return NOT_READY;
  if (status.path && status.path !== preferred.path) return NOT_READY;
  if (!askPrinter) return { ready: true, problem: null };
  // A printer busy printing or unplugged says nothing here; the print itself reports it.
  const reply = await usbPrinterStatus(preferred.path).catch(() => null);
  return { ready: true, problem: problemOf(reply) };
}

async function cupsReady(): Promise<Readiness> {
  // The queue list runs a CUPS tool: without a preferred queue there is nothing to look for in it,
  // and the board checks every 15 s.
  const preferred = await cupsGetPreferred().catch(() => null);
  if (!preferred?.name) return NOT_READY;
  const queues = await cupsListPrinters().catch((): CupsPrinter[] => []);
  return { ready: queues.some((queue) => queue.name === preferred.name && queue.accepting), problem: null };
}

let lastProblem: PrinterProblem | null = null;
const listeners = new Set<() => void>();

function publishProblem(problem: PrinterProblem | null) {
  if (problem === lastProblem) return;
  lastProblem = problem;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The problem the ready printer reported at the last readiness check, or null. */
export function usePrinterProblem(): PrinterProblem | null {
  return useSyncExternalStore(subscribe, () => lastProblem);
}

/**
 * `askPrinter: false` only looks for a ready printer and leaves the reported problem as it was: a
 * print about to start asks the printer itself, and a status request now would hold the port (a
 * serial line opens and settles first) while the print waits behind it.
 */
export async function checkKitchenPrinterConfigured({ askPrinter = true } = {}): Promise<boolean> {
  if (!hasNativeBridge()) {
    publishProblem(null);
    return false;
  }
  await startupReconnectsSettled();
  const checks: Promise<Readiness>[] = [];
  if (canUseBluetooth()) checks.push(bluetoothReady(askPrinter));
  if (canUseSerial()) checks.push(serialReady(askPrinter));
  if (canUseCups()) checks.push(cupsReady());
  const results = (await Promise.all(checks)).filter((result) => result.ready);
  if (askPrinter) publishProblem(results.find((result) => result.problem !== null)?.problem ?? null);
  return results.length > 0;
}
