// Kitchen stations of this computer, kept by the desktop app ("stations.json"). The first station
// is the default printer of the printing tab and takes every category no other station claims.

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

/** The stored stations; never fails (the default station when they cannot be read). */
export async function loadStations(): Promise<Station[]> {
  if (!canUsePrintPrefs()) return defaultStations();
  try {
    const stations = await invokeNative<Station[] | null>("print_get_stations");
    return Array.isArray(stations) && stations.length > 0 ? stations : defaultStations();
  } catch (error) {
    console.warn("[print] stations get failed:", error);
    return defaultStations();
  }
}

/** Stores the whole list; the app refuses an invalid one with a message ready to show. */
export async function saveStations(stations: Station[]): Promise<Station[]> {
  if (!canUsePrintPrefs()) throw new Error(PRINT_PREFS_UNAVAILABLE);
  try {
    return await invokeNative<Station[]>("print_set_stations", { stations });
  } catch (error) {
    throw toError(rejectionValue(error), STATIONS_SAVE_FAILED);
  }
}

export function destinationLabel(destination: StationDestination | undefined): string {
  if (!destination) return "Impressora padrão";
  if (destination.transport === "bluetooth") return "Bluetooth conectada";
  return `${destination.transport === "cups" ? "Fila" : "Porta"} ${destination.target ?? ""}`;
}
