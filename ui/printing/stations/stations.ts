// Kitchen stations of this computer, kept by the desktop app ("stations.json"). The first station
// is the default printer of the printing tab and takes every category no other station claims.

import { useSyncExternalStore } from "react";
import { invokeNative } from "../../native/bridge";
import { toError } from "../../components/errorMessage";
import { canUsePrintPrefs, PRINT_PREFS_UNAVAILABLE, rejectionValue } from "../nativeCall";

export type StationTransport = "cups" | "serial" | "bluetooth";

/** A queue name (cups), a port path (serial), or the connected Bluetooth printer (no target). */
export interface StationDestination {
  transport: StationTransport;
  target?: string;
}

export interface Station {
  name: string;
  /** Absent: the default printer (only the first station). */
  destination?: StationDestination;
  /** Absent: the printer's own stored width. */
  paperWidth?: 58 | 80;
  copies: number;
  categories: string[];
  backup?: StationDestination;
}

export const DEFAULT_STATION_NAME = "Cozinha";
export const defaultStations = (): Station[] => [{ name: DEFAULT_STATION_NAME, copies: 1, categories: [] }];

export const STATIONS_LOAD_FAILED = "Falha ao carregar as estações.";
export const STATIONS_SAVE_FAILED = "Falha ao salvar as estações.";

// The last list read or stored, for the board's printer notice (null: not read yet).
let known: readonly Station[] | null = null;
const listeners = new Set<() => void>();

function remember(stations: readonly Station[]): void {
  if (known === stations) return;
  known = stations;
  for (const listener of listeners) listener();
}

/** The stations as last read or stored on this computer; null before any read. */
export function useKnownStations(): readonly Station[] | null {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => known,
  );
}

export function forgetStationsForTests(): void {
  known = null;
}

/** The stored stations; never fails (the default station when they cannot be read). */
export async function loadStations(): Promise<Station[]> {
  if (!canUsePrintPrefs()) return defaultStations();
  try {
    const stations = await invokeNative<Station[] | null>("print_get_stations");
    const list = Array.isArray(stations) && stations.length > 0 ? stations : defaultStations();
    remember(list);
    return list;
  } catch (error) {
    console.warn("[print] stations get failed:", error);
    return defaultStations();
  }
}

/** Stores the whole list; the app refuses an invalid one with a message ready to show. */
export async function saveStations(stations: Station[]): Promise<Station[]> {
  if (!canUsePrintPrefs()) throw new Error(PRINT_PREFS_UNAVAILABLE);
  let stored: Station[];
  try {
    stored = await invokeNative<Station[]>("print_set_stations", { stations });
  } catch (error) {
    throw toError(rejectionValue(error), STATIONS_SAVE_FAILED);
  }
  if (Array.isArray(stored)) remember(stored);
  return stored;
}

/** The station printing on the default printer (the first, unless it has a printer of its own). */
export function stationOnDefaultPrinter(stations: readonly Station[] | null): Station | null {
  const first = stations?.[0];
  return first && !first.destination ? first : null;
}

/** The CUPS queues that stations name as their own printer or backup. */
export function stationQueues(stations: readonly Station[]): Set<string> {
  const queues = new Set<string>();
  for (const station of stations) {
    for (const destination of [station.destination, station.backup]) {
      if (destination?.transport === "cups" && destination.target) queues.add(destination.target);
    }
  }
  return queues;
}

export function destinationLabel(destination: StationDestination | undefined): string {
  if (!destination) return "Impressora padrão";
  if (destination.transport === "bluetooth") return "Bluetooth conectada";
  return `${destination.transport === "cups" ? "Fila" : "Porta"} ${destination.target ?? ""}`;
}
