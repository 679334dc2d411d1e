/*
 * One print of an order on its stations (a computer with stations set; without them the print is
 * the usual single ticket of printJob.ts):
 *   1. the order is routed (routing.ts); a station printed before for this order gets
 *      "REIMPRESSÃO HH:MM" at the top;
 *   2. every station prints at once, each on its own printer (the first on the print's destination,
 *      the default printer); a printer takes one job at a time, so stations sharing one wait their
 *      turn in station order; a station's copies go in one job;
 *   3. a station whose printer did not take the ticket (refused it for paper, cover, off-line or
 *      error, or could not be reached) prints on its backup, marked "Impressora reserva"; a printer
 *      that took the bytes and failed afterwards never sends the ticket to the backup: it may be on
 *      paper already, and the kitchen must not cook twice;
 *   4. each station that printed is remembered (stationPrints.ts), so that the next print says so.
 */

import { errorMessage } from "../../components/errorMessage";
import { btPrintRaw } from "../bluetooth";
import { cupsPrintRaw } from "../cups";
import { usbPrintRaw } from "../serial";
import { encodeTicket, type TicketData, type TicketMarks } from "../ticket";
import type { StationRoute } from "./routing";
import type { StationDestination } from "./stations";

export const STATION_PRINT_FAILED = "Não foi possível imprimir a comanda.";

/** What the printers say when they failed only after the ticket's bytes went out. */
const TAKEN_THEN_FAILED = [
  "O papel acabou durante a impressão.",
  "A impressora entrou em erro durante a impressão.",
  "ele pode não ter sido impresso",
];

export function printerTookTicket(message: string): boolean {
  return TAKEN_THEN_FAILED.some((text) => message.includes(text));
}

/** The bytes of one station's print: its copies back to back, each ending with its cut. */
export function stationBytes(ticket: TicketData, paperWidth: number, marks: TicketMarks, copies: number) {
  const one = encodeTicket(ticket, { paperWidth, marks });
  if (copies <= 1) return one;
  const all = new Uint8Array(one.length * copies);
  for (let copy = 0; copy < copies; copy += 1) all.set(one, copy * one.length);
  return all;
}

export interface DefaultPrintOptions {
  paperWidth: number;
  marks: TicketMarks;
  copies: number;
}

export interface StationPrinters {
  /** The first station's printer without a destination of its own: the print's destination. */
  printDefault(ticket: TicketData, options: DefaultPrintOptions): Promise<void>;
  /** A station's own printer or backup. */
  printTo(destination: StationDestination, bytes: Uint8Array): Promise<void>;
}

export const stationPrinters = (printDefault: StationPrinters["printDefault"]): StationPrinters => ({
  printDefault,
  printTo: async (destination, bytes) => {
    // The app keeps the last queue printed to as the default printer's: not a station's.
    if (destination.transport === "cups")
      await cupsPrintRaw(destination.target ?? "", bytes, { keepPreferred: true });
    else if (destination.transport === "serial") await usbPrintRaw(destination.target ?? "", bytes);
    else await btPrintRaw(bytes);
  },
});

/** The printer a destination names; stations printing on one printer take turns on it. */
export function deviceOf(destination: StationDestination): string {
  return destination.transport === "bluetooth"
    ? "bluetooth"
    : `${destination.transport}:${destination.target ?? ""}`;
}

export interface StationOutcome {
  index: number;
  name: string;
  ok: boolean;
  /** Printed on the backup after the station's printer failed with this message. */
  backupAfter: string | null;
  error: string | null;
}

export interface StationPrintPlan {
  routes: StationRoute[];
  /** The width of the default printer (the dialog's); a station with its own width keeps it. */
  defaultWidth: 58 | 80;
  /** Stations of this order that printed before: their ticket is a reprint. */
  printedBefore: ReadonlySet<string>;
  /** "HH:MM" of this print. */
  clock: string;
  /** The printer behind the print's destination, as `deviceOf` names it. */
  defaultDevice: string;
}

export function reprintClock(now: Date): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(now.getHours())}:${two(now.getMinutes())}`;
}

type OnDevice = <T>(device: string, job: () => Promise<T>) => Promise<T>;

/** One job at a time per printer, in the order asked; a failed job does not stop the next. */
function oneJobPerDevice(): OnDevice {
  const last = new Map<string, Promise<unknown>>();
  return (device, job) => {
    const previous = last.get(device) ?? Promise.resolve();
    const next = previous.then(job, job);
    last.set(
      device,
      next.catch(() => undefined),
    );
    return next;
  };
}

async function printStation(
  route: StationRoute,
  plan: StationPrintPlan,
  printers: StationPrinters,
  onDevice: OnDevice,
) {
  const { station } = route;
  const width = station.paperWidth ?? plan.defaultWidth;
  const marks: TicketMarks = plan.printedBefore.has(station.name)
    ? { ...route.marks, reprintAt: plan.clock }
    : route.marks;
  const outcome: StationOutcome = {
    index: route.index,
    name: station.name,
    ok: false,
    backupAfter: null,
    error: null,
  };
  try {
    const { destination } = station;
    if (destination) {
      const bytes = stationBytes(route.ticket, width, marks, route.copies);
      await onDevice(deviceOf(destination), () => printers.printTo(destination, bytes));
    } else {
      await onDevice(plan.defaultDevice, () =>
        printers.printDefault(route.ticket, { paperWidth: width, marks, copies: route.copies }),
      );
    }
    return { ...outcome, ok: true };
  } catch (reason) {
    const message = errorMessage(reason, STATION_PRINT_FAILED);
    const { backup } = station;
    if (!backup || printerTookTicket(message)) return { ...outcome, error: message };
    try {
      const bytes = stationBytes(route.ticket, width, { ...marks, backup: true }, route.copies);
      await onDevice(deviceOf(backup), () => printers.printTo(backup, bytes));
      return { ...outcome, ok: true, backupAfter: message };
    } catch (backupReason) {
      return { ...outcome, error: `${message} Reserva: ${errorMessage(backupReason, STATION_PRINT_FAILED)}` };
    }
  }
}

/** Every station at once, one job at a time per printer; one station's failure never stops another's. */
export async function printStations(
  plan: StationPrintPlan,
  printers: StationPrinters,
): Promise<StationOutcome[]> {
  const onDevice = oneJobPerDevice();
  return Promise.all(plan.routes.map((route) => printStation(route, plan, printers, onDevice)));
}

/** The operator's message for the stations that did not print, each named. */
export function failedStationsMessage(outcomes: readonly StationOutcome[]): string | null {
  const failed = outcomes.filter((outcome) => !outcome.ok);
  if (failed.length === 0) return null;
  return failed
    .map((outcome) => `Estação ${outcome.name}: ${outcome.error ?? STATION_PRINT_FAILED}`)
    .join("\n");
}
