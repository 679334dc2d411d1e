import { endOfLocalDay, isFutureInstant } from "../../session/storeHours";

/** "Pausar hoje" is on while the pause lies ahead. */
export function isPausedToday(unavailableUntil: string | null, now: Date = new Date()): boolean {
  return isFutureInstant(unavailableUntil, now);
}

/** On: until the restaurant's next local midnight; off: no pause. */
export function pauseValue(on: boolean, timeZone: string | null | undefined, now: Date = new Date()) {
  return on ? endOfLocalDay(timeZone, now) : null;
}
