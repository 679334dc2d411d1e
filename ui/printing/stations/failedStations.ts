// The board's "not printed" marker names the kitchen stations whose ticket did not print.
import { useSyncExternalStore } from "react";
import { stationsFailed, subscribeStationFailures } from "../printStatus";

export const UNPRINTED_LABEL = "Comanda não impressa";

/** "Cozinha", "Cozinha e Bar", "Cozinha, Bar e Doces". */
export function stationList(names: readonly string[]): string {
  if (names.length <= 1) return names.join("");
  return `${names.slice(0, -1).join(", ")} e ${names[names.length - 1]}`;
}

/** Without stations named (one station, or not printed for another reason) the plain label. */
export function unprintedLabel(stations: readonly string[]): string {
  if (stations.length === 0) return UNPRINTED_LABEL;
  return `${UNPRINTED_LABEL} — ${stations.length === 1 ? "estação" : "estações"} ${stationList(stations)}`;
}

/** The stations of this order that did not print at its last station print. */
export function useFailedStations(orderId: string): readonly string[] {
  // A string snapshot stays equal between reads of the same record.
  const joined = useSyncExternalStore(subscribeStationFailures, () => stationsFailed(orderId).join("\n"));
  return joined === "" ? [] : joined.split("\n");
}
