// Readers for loosely typed backend JSON. A field of the wrong type reads as missing.

export type JsonRecord = Record<string, unknown>;

export function asRecord(value: unknown): JsonRecord {
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as JsonRecord) : {};
}

export function asList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** Ids may come as text or numbers; the interface keeps text. */
export function idOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

export function optionalId(value: unknown): string | null {
  const id = idOf(value);
  return id === "" ? null : id;
}

export function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function trimmedText(value: unknown): string {
  return textOf(value).trim();
}

/** Text, or null when missing or empty. */
export function optionalText(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

export function numberOf(value: unknown, fallback = 0): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

export function optionalNumber(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

export function boolOf(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

/** Amount in cents read as reais; missing reads as 0. */
export function reaisOf(value: unknown): number {
  return numberOf(value) / 100;
}

/** Ascending by `sort_order`, stable: equal or missing values keep the backend's order. */
export function bySortOrder(list: unknown): JsonRecord[] {
  return asList(list)
    .map(asRecord)
    .map((record, index) => ({ record, index, order: numberOf(record.sort_order) }))
    .sort((a, b) => a.order - b.order || a.index - b.index)
    .map((entry) => entry.record);
}
