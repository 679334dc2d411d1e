// Lines for the desktop app's log file (`app_log`). Logging never throws and never waits: in a
// plain browser, or when the app refuses a line, the line is dropped. The app redacts secrets and
// customers' data before writing, so a caller may pass a message as it came.

import { hasNativeBridge } from "./bridge";

export type LogLevel = "info" | "warn" | "error";

export function logToApp(tag: string, message: string, level: LogLevel = "info"): void {
  if (!hasNativeBridge()) return;
  try {
    void window.kuvariBridge?.invoke("app_log", { tag, message, level }).catch(() => undefined);
  } catch {
    // A bridge that throws at once is no reason to fail the caller.
  }
}

/** A failure as one line: its message, or its name and message, and the first frames of its stack. */
export function describeFailure(reason: unknown): string {
  if (reason instanceof Error) {
    const head =
      reason.name && reason.name !== "Error" ? `${reason.name}: ${reason.message}` : reason.message;
    const frames = (reason.stack ?? "")
      .split("\n")
      .map((line) => line.trim())
      .filter((line) => line !== "" && !line.includes(reason.message))
      .slice(0, 3);
    return [head || "(sem mensagem)", ...frames].join(" | ");
  }
  if (typeof reason === "string") return reason;
  try {
    return JSON.stringify(reason) ?? String(reason);
  } catch {
    return String(reason);
  }
}
