// The board's word on a station whose printer failed while its backup took the tickets. Set by
// each station print, cleared for a station once its own printer prints again.

import { useSyncExternalStore } from "react";
import type { PrinterProblem } from "../readiness";
import type { StationOutcome } from "./stationPrint";

let onBackup: ReadonlyMap<string, string> = new Map();
const listeners = new Set<() => void>();

export function publishStationOutcomes(outcomes: readonly StationOutcome[]): void {
  const next = new Map(onBackup);
  for (const outcome of outcomes) {
    if (outcome.ok && outcome.backupAfter !== null) next.set(outcome.name, outcome.backupAfter);
    else if (outcome.ok) next.delete(outcome.name);
  }
  const same = next.size === onBackup.size && [...next].every(([name, why]) => onBackup.get(name) === why);
  if (same) return;
  onBackup = next;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function stationNoticeText(stations: ReadonlyMap<string, string>): string | null {
  if (stations.size === 0) return null;
  return [...stations]
    .map(
      ([name, why]) =>
        `Impressora da estação ${name} falhou (${why}) — as comandas dela vão para a impressora reserva.`,
    )
    .join(" ");
}

const STATION_PROBLEM: Record<PrinterProblem, string> = {
  "paper-end": "sem papel",
  "cover-open": "com a tampa aberta",
  offline: "fora de linha",
  error: "com erro",
};

/** What the default printer reports, when the station printing on it has a backup. */
export function stationProblemText(station: string, problem: PrinterProblem): string {
  return `Impressora da estação ${station} ${STATION_PROBLEM[problem]} — as comandas dela vão para a impressora reserva.`;
}

/** The stations printing on their backup now, with their printer's message. */
export function useStationsOnBackup(): ReadonlyMap<string, string> {
  return useSyncExternalStore(subscribe, () => onBackup);
}

export function resetStationNoticeForTests(): void {
  onBackup = new Map();
}
