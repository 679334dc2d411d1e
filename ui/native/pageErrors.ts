// Errors nobody caught in the page (window "error" and "unhandledrejection") go to the app's log,
// each distinct text once per page load, so a failure repeating in a loop cannot fill the log.

import { describeFailure, logToApp, type LogLevel } from "./appLog";

export const MAX_DISTINCT_PAGE_ERRORS = 50;

type Sink = (tag: string, message: string, level: LogLevel) => void;

/** Starts listening on `target`; the returned function stops. */
export function logPageErrors(target: Window = window, sink: Sink = logToApp): () => void {
  const seen = new Set<string>();
  const report = (text: string) => {
    if (seen.has(text) || seen.size >= MAX_DISTINCT_PAGE_ERRORS) return;
    seen.add(text);
    sink("page", text, "error");
  };
  const onError = (event: ErrorEvent) => {
    const where = event.filename ? ` (${event.filename}:${event.lineno}:${event.colno})` : "";
    report(
      event.error === undefined || event.error === null
        ? `${event.message}${where}`
        : describeFailure(event.error) + where,
    );
  };
  const onRejection = (event: PromiseRejectionEvent) =>
    report(`promessa rejeitada: ${describeFailure(event.reason)}`);
  target.addEventListener("error", onError);
  target.addEventListener("unhandledrejection", onRejection);
  return () => {
    target.removeEventListener("error", onError);
    target.removeEventListener("unhandledrejection", onRejection);
  };
}
