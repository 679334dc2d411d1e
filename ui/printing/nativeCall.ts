// Calling a printer command of the desktop app: availability per transport and failures turned
// into messages ready to show.

import { hasNativeBridge, invokeNative, type NativeArgs } from "../native/bridge";
import { toError } from "../components/errorMessage";
import { throughPrintReads } from "./printReads";

export type ByteSource = Uint8Array | readonly number[];

export const BLUETOOTH_UNAVAILABLE =
  "Impressão Bluetooth está disponível no aplicativo Kuvari para computador, Android e iOS. Abra o app instalado para configurar.";
export const SERIAL_UNAVAILABLE =
  "Impressão USB está disponível no aplicativo Kuvari para computador e Android (USB-OTG).";
export const CUPS_UNAVAILABLE =
  "Impressoras do sistema estão disponíveis no aplicativo Kuvari para computador.";
export const PRINT_PREFS_UNAVAILABLE = "Preferências de impressão estão disponíveis no aplicativo Kuvari.";

export const canUseBluetooth = (): boolean => hasNativeBridge();
export const canUseSerial = (): boolean => hasNativeBridge();
export const canUseCups = (): boolean => hasNativeBridge();
export const canUsePrintPrefs = (): boolean => hasNativeBridge();

export function normalizePaperWidth(width: number | null | undefined): 58 | 80 {
  return width === 58 ? 58 : 80;
}

export type Family = "bluetooth" | "cups" | "usb";

const families: Record<Family, { usable: () => boolean; unavailable: string; fallback: string }> = {
  bluetooth: {
    usable: canUseBluetooth,
    unavailable: BLUETOOTH_UNAVAILABLE,
    fallback: "Falha na operação Bluetooth.",
  },
  cups: { usable: canUseCups, unavailable: CUPS_UNAVAILABLE, fallback: "Falha na operação CUPS." },
  usb: { usable: canUseSerial, unavailable: SERIAL_UNAVAILABLE, fallback: "Falha na operação USB." },
};

// invokeNative wraps non-Error rejections in an Error and keeps the original
// value as its cause; judge that original value, not the wrapper's text.
export function rejectionValue(error: unknown): unknown {
  if (error instanceof Error && error.name === "Error" && "cause" in error) {
    const cause = (error as { cause?: unknown }).cause;
    if (!(cause instanceof Error)) return cause;
  }
  return error;
}

export async function call<T>(
  family: Family,
  command: string,
  args: NativeArgs = {},
  fallback?: string,
): Promise<T> {
  const spec = families[family];
  if (!spec.usable()) throw new Error(spec.unavailable);
  try {
    return await throughPrintReads(command, args, () => invokeNative<T>(command, args));
  } catch (error) {
    throw toError(rejectionValue(error), fallback ?? spec.fallback);
  }
}

export const byteList = (bytes: ByteSource): number[] => Array.from(bytes);

/** Printer ids compare without regard to letter case (addresses come in either). */
export const sameId = (a: string | null | undefined, b: string | null | undefined) =>
  typeof a === "string" && typeof b === "string" && a.toLowerCase() === b.toLowerCase();
