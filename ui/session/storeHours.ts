import type { BusinessHour } from "../api/types";

export const DEFAULT_TIME_ZONE = "America/Sao_Paulo";

export type StorePhaseName = "open" | "before_open" | "after_close" | "closed_today";

export interface OpeningWindow {
  opensAt: number;
  closesAt: number;
  opens_at: string;
  closes_at: string;
}

export interface StorePhase {
  phase: StorePhaseName;
  window: OpeningWindow | null;
  /** 0 while open, seconds left before "before_open", null otherwise. */
  secondsUntilOpen: number | null;
  /** Local calendar date "YYYY-MM-DD". */
  dateKey: string;
  /** 0 = Sunday … 6 = Saturday. */
  dayOfWeek: number;
}

export interface LocalTime {
  year: number;
  month: number;
  day: number;
  dayOfWeek: number;
  secondsOfDay: number;
  dateKey: string;
}

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(timeZone: string): Intl.DateTimeFormat | null {
  const cached = formatters.get(timeZone);
  if (cached) return cached;
  try {
    const formatter = new Intl.DateTimeFormat("en-US", {
      timeZone,
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      weekday: "short",
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
    });
    formatters.set(timeZone, formatter);
    return formatter;
  } catch {
    return null;
  }
}

/** The profile's zone when the runtime knows it, else the São Paulo zone. */
export function resolveTimeZone(timeZone: string | null | undefined): string {
  const name = (timeZone ?? "").trim();
  return name && formatterFor(name) ? name : DEFAULT_TIME_ZONE;
}

export function localTime(now: Date, timeZone: string | null | undefined): LocalTime {
  const formatter = formatterFor(resolveTimeZone(timeZone)) as Intl.DateTimeFormat;
  const parts: Record<string, string> = {};
  for (const part of formatter.formatToParts(now)) parts[part.type] = part.value;
  const year = Number(parts.year);
  const month = Number(parts.month);
  const day = Number(parts.day);
  return {
    year,
    month,
    day,
    dayOfWeek: WEEKDAYS.indexOf(parts.weekday),
    secondsOfDay: Number(parts.hour) * 3600 + Number(parts.minute) * 60 + Number(parts.second),
    dateKey: `${String(year).padStart(4, "0")}-${parts.month}-${parts.day}`,
  };
}

const TIME_PATTERN = /^(\d{1,2}):(\d{2})(?::(\d{2}))?$/;

/** Seconds since midnight of "HH:MM[:SS]", or null when it is not a valid clock time. */
export function parseClockTime(text: string): number | null {
  const match = TIME_PATTERN.exec(text.trim());
  if (!match) return null;
  const [hours, minutes, seconds] = [match[1], match[2], match[3] ?? "0"].map(Number);
  if (hours > 23 || minutes > 59 || seconds > 59) return null;
  return hours * 3600 + minutes * 60 + seconds;
}

function windowsOfDay(hours: BusinessHour[], dayOfWeek: number): OpeningWindow[] {
  const windows: OpeningWindow[] = [];
  for (const entry of hours) {
    if (entry.day_of_week !== dayOfWeek) continue;
    const opensAt = parseClockTime(entry.opens_at);
    const closesAt = parseClockTime(entry.closes_at);
    if (opensAt === null || closesAt === null) continue;
    windows.push({ opensAt, closesAt, opens_at: entry.opens_at, closes_at: entry.closes_at });
  }
  return windows.sort((a, b) => a.opensAt - b.opensAt);
}

export function computeStorePhase(
  hours: BusinessHour[],
  now: Date,
  timeZone: string | null | undefined,
): StorePhase {
  const local = localTime(now, timeZone);
  const day = { dateKey: local.dateKey, dayOfWeek: local.dayOfWeek };
  const windows = windowsOfDay(hours, local.dayOfWeek);
  if (windows.length === 0) {
    return { phase: "closed_today", window: null, secondsUntilOpen: null, ...day };
  }
  const current = local.secondsOfDay;
  for (const window of windows) {
    if (window.opensAt <= current && current <= window.closesAt) {
      return { phase: "open", window, secondsUntilOpen: 0, ...day };
    }
    if (current < window.opensAt) {
      return { phase: "before_open", window, secondsUntilOpen: window.opensAt - current, ...day };
    }
  }
  return { phase: "after_close", window: windows[windows.length - 1], secondsUntilOpen: null, ...day };
}

export function formatCountdown(seconds: number, compact: boolean): string {
  const total = Math.max(0, Math.floor(seconds));
  const hours = Math.floor(total / 3600);
  const minutes = String(Math.floor((total % 3600) / 60)).padStart(2, "0");
  return compact ? `${hours}h${minutes}` : `${hours}h ${minutes}min`;
}

/** A time limit counts only while it names an instant later than now. */
export function isFutureInstant(value: string | null | undefined, now: Date): boolean {
  if (!value) return false;
  const instant = Date.parse(value);
  return !Number.isNaN(instant) && instant > now.getTime();
}

function offsetAt(instant: number, timeZone: string): number {
  const local = localTime(new Date(instant), timeZone);
  const asUtc = Date.UTC(local.year, local.month - 1, local.day) + local.secondsOfDay * 1000;
  return asUtc - (instant - (instant % 1000));
}

/**
 * First instant of the next local day, in UTC. The offset is taken on both
 * sides of midnight so a daylight-saving change between them cannot move the
 * result into the wrong day.
 */
export function endOfLocalDay(timeZone: string | null | undefined, now: Date): string {
  const zone = resolveTimeZone(timeZone);
  const today = localTime(now, zone);
  const nextMidnight = Date.UTC(today.year, today.month - 1, today.day + 1);
  const nextKey = localTime(new Date(nextMidnight + 12 * 3600_000), zone).dateKey;
  const offsets = [
    offsetAt(Date.UTC(today.year, today.month - 1, today.day, 12), zone),
    offsetAt(nextMidnight + 12 * 3600_000, zone),
  ];
  const candidates = offsets
    .map((offset) => nextMidnight - offset)
    .filter((instant) => localTime(new Date(instant), zone).dateKey === nextKey);
  const start = candidates.length > 0 ? Math.min(...candidates) : nextMidnight - offsets[1];
  return new Date(start).toISOString();
}

export interface WeekDay {
  id: string;
  label: string;
  dayOfWeek: number;
}

export const WEEK_DAYS: WeekDay[] = [
  { id: "monday", label: "Segunda-feira", dayOfWeek: 1 },
  { id: "tuesday", label: "Terça-feira", dayOfWeek: 2 },
  { id: "wednesday", label: "Quarta-feira", dayOfWeek: 3 },
  { id: "thursday", label: "Quinta-feira", dayOfWeek: 4 },
  { id: "friday", label: "Sexta-feira", dayOfWeek: 5 },
  { id: "saturday", label: "Sábado", dayOfWeek: 6 },
  { id: "sunday", label: "Domingo", dayOfWeek: 0 },
];
