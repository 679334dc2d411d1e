// Which orders had their ticket printed (true) and which were accepted without
// one (false), per signed-in user and restaurant, in local storage.

import { ACTIVE_USER_KEY, PRINT_STATUS_KEY_PREFIX, localStore, readGlobal } from "../session/storage";

export type PrintStatusMap = Record<string, boolean>;

const storage = localStore;

function activeUserId(): string | null {
  return readGlobal(ACTIVE_USER_KEY) || null;
}

function legacyKey(restaurantId: string): string {
  return PRINT_STATUS_KEY_PREFIX + restaurantId.trim();
}

export function printStatusKey(restaurantId: string): string {
  const userId = activeUserId();
  return userId === null
    ? legacyKey(restaurantId)
    : `${PRINT_STATUS_KEY_PREFIX}${userId}.${restaurantId.trim()}`;
}

function parse(text: string | null): PrintStatusMap {
  if (text === null) return Object.create(null);
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null || Array.isArray(value)) return Object.create(null);
    // No prototype: an id like "__proto__" must stay an ordinary entry.
    const map: PrintStatusMap = Object.create(null);
    for (const [id, printed] of Object.entries(value)) {
      if (typeof printed === "boolean") map[id] = printed;
    }
    return map;
  } catch {
    return Object.create(null);
  }
}

export function readPrintStatus(restaurantId: string): PrintStatusMap {
  try {
    const store = storage();
    if (!store) return parse(null);
    const key = printStatusKey(restaurantId);
    const stored = store.getItem(key);
    if (stored !== null) return parse(stored);
    const legacy = legacyKey(restaurantId);
    if (legacy === key) return parse(null);
    const old = store.getItem(legacy);
    if (old === null) return parse(null);
    store.setItem(key, old);
    store.removeItem(legacy);
    return parse(old);
  } catch {
    return parse(null);
  }
}

export function writePrintStatus(restaurantId: string, map: PrintStatusMap): void {
  try {
    const store = storage();
    if (!store) throw new Error("local storage unavailable");
    store.setItem(printStatusKey(restaurantId), JSON.stringify(map));
  } catch (error) {
    console.warn("[orders] failed to persist print status:", error);
  }
}

export function setPrintStatus(restaurantId: string, orderId: string, printed: boolean): PrintStatusMap {
  const map = readPrintStatus(restaurantId);
  map[orderId] = printed;
  writePrintStatus(restaurantId, map);
  return map;
}

export function clearPrintStatus(restaurantId: string, orderId: string): PrintStatusMap {
  const map = readPrintStatus(restaurantId);
  if (!(orderId in map)) return map;
  delete map[orderId];
  writePrintStatus(restaurantId, map);
  return map;
}

/**
 * The marks a fetched list leaves: those of the ids to keep, and those of orders the previous list
 * did not hold (never listed yet). Without a previous list every other mark goes.
 */
export function prunedMarks(
  marks: Readonly<PrintStatusMap>,
  keep: Iterable<string>,
  previous?: Iterable<string> | null,
): { map: PrintStatusMap; deleted: boolean } {
  const map: PrintStatusMap = Object.create(null);
  const kept = new Set(keep);
  const known = previous ? new Set(previous) : null;
  const mayGo = (id: string) => known === null || known.size === 0 || known.has(id);
  let deleted = false;
  for (const [id, printed] of Object.entries(marks)) {
    if (!kept.has(id) && mayGo(id)) deleted = true;
    else map[id] = printed;
  }
  return { map, deleted };
}

export function prunePrintStatus(
  restaurantId: string,
  keep: Iterable<string>,
  previous?: Iterable<string> | null,
): PrintStatusMap {
  const { map, deleted } = prunedMarks(readPrintStatus(restaurantId), keep, previous);
  if (deleted) writePrintStatus(restaurantId, map);
  return map;
}

export function unprintedIds(map: Readonly<PrintStatusMap>): Set<string> {
  return new Set(Object.keys(map).filter((id) => map[id] === false));
}

// ---------------------------------------------------------------------------------------------
// Kitchen stations: which stations printed each order, and when first. A later print of that
// station is a reprint and says so. Kept beside the orders' print status (the same sign-out rules
// remove it) so that it survives a restart; entries older than two days are dropped.

export type StationPrintsMap = Record<string, Record<string, string>>;

const KEEP_MS = 2 * 24 * 60 * 60 * 1000;

export function stationPrintsKey(): string {
  const userId = readGlobal(ACTIVE_USER_KEY);
  // "#" never appears in a restaurant id, so this key never meets an order print status.
  return userId ? `${PRINT_STATUS_KEY_PREFIX}${userId}.#stations` : `${PRINT_STATUS_KEY_PREFIX}#stations`;
}

export function readStationPrints(): StationPrintsMap {
  const map: StationPrintsMap = Object.create(null);
  try {
    const value: unknown = JSON.parse(localStore()?.getItem(stationPrintsKey()) ?? "null");
    if (typeof value !== "object" || value === null || Array.isArray(value)) return map;
    for (const [orderId, stations] of Object.entries(value)) {
      if (typeof stations !== "object" || stations === null || Array.isArray(stations)) continue;
      const entry: Record<string, string> = Object.create(null);
      for (const [station, at] of Object.entries(stations)) if (typeof at === "string") entry[station] = at;
      map[orderId] = entry;
    }
  } catch {
    // An unreadable record reads as no print yet.
  }
  return map;
}

/** The stations of this order that printed before. */
export function stationsPrinted(orderId: string): Set<string> {
  return new Set(Object.keys(readStationPrints()[orderId] ?? {}));
}

/** Records the stations that printed now (the first print of each is kept). */
export function recordStationPrints(orderId: string, stations: readonly string[], now: Date): void {
  if (stations.length === 0) return;
  const map = readStationPrints();
  const entry = map[orderId] ?? Object.create(null);
  for (const station of stations) entry[station] ??= now.toISOString();
  map[orderId] = entry;
  for (const [id, printed] of Object.entries(map)) {
    const newest = Math.max(...Object.values(printed).map((at) => Date.parse(at) || 0));
    if (now.getTime() - newest > KEEP_MS) delete map[id];
  }
  try {
    localStore()?.setItem(stationPrintsKey(), JSON.stringify(map));
  } catch (error) {
    console.warn("[orders] failed to persist station prints:", error);
  }
}

// The stations whose ticket of an order did not print at its last station print, so that the
// board's "not printed" marker can name them. Replaced by every station print of the order.

interface StationFailure {
  at: string;
  stations: string[];
}

export type StationFailuresMap = Record<string, StationFailure>;

export function stationFailuresKey(): string {
  const userId = readGlobal(ACTIVE_USER_KEY);
  return userId ? `${PRINT_STATUS_KEY_PREFIX}${userId}.#failed` : `${PRINT_STATUS_KEY_PREFIX}#failed`;
}

const failureListeners = new Set<() => void>();

/** The board's marker redraws when an order's failed stations change. */
export function subscribeStationFailures(listener: () => void): () => void {
  failureListeners.add(listener);
  return () => failureListeners.delete(listener);
}

let parsedFailures: { raw: string | null; map: StationFailuresMap } = { raw: null, map: Object.create(null) };

function readStationFailures(): StationFailuresMap {
  let raw: string | null;
  try {
    raw = localStore()?.getItem(stationFailuresKey()) ?? null;
  } catch {
    raw = null;
  }
  // The marker asks at every render of its row: parse a record only once.
  if (raw === parsedFailures.raw) return parsedFailures.map;
  const map: StationFailuresMap = Object.create(null);
  try {
    const value: unknown = JSON.parse(raw ?? "null");
    if (typeof value === "object" && value !== null && !Array.isArray(value)) {
      for (const [orderId, entry] of Object.entries(value)) {
        if (typeof entry !== "object" || entry === null) continue;
        const { at, stations } = entry as Partial<StationFailure>;
        if (typeof at !== "string" || !Array.isArray(stations)) continue;
        const names = stations.filter((name): name is string => typeof name === "string");
        if (names.length > 0) map[orderId] = { at, stations: names };
      }
    }
  } catch {
    // An unreadable record names no station.
  }
  parsedFailures = { raw, map };
  return map;
}

/** The stations of this order that failed at its last station print, in station order. */
export function stationsFailed(orderId: string): readonly string[] {
  return readStationFailures()[orderId]?.stations ?? [];
}

/** Keeps the stations that failed now in place of the earlier ones (none: the entry goes). */
export function recordStationFailures(orderId: string, stations: readonly string[], now: Date): void {
  const map: StationFailuresMap = Object.assign(Object.create(null), readStationFailures());
  const before = map[orderId]?.stations ?? [];
  if (stations.length === 0) delete map[orderId];
  else map[orderId] = { at: now.toISOString(), stations: [...stations] };
  for (const [id, entry] of Object.entries(map)) {
    if (now.getTime() - (Date.parse(entry.at) || 0) > KEEP_MS) delete map[id];
  }
  try {
    localStore()?.setItem(stationFailuresKey(), JSON.stringify(map));
  } catch (error) {
    console.warn("[orders] failed to persist station failures:", error);
  }
  if (before.join("\n") !== stations.join("\n")) for (const listener of failureListeners) listener();
}
