// A print's step 5 on a computer with kitchen stations (the rest of the print is printJob.ts).

import type { PrintDestination } from "../printDestination";
import { recordStationFailures, recordStationPrints, stationsPrinted } from "../printStatus";
import type { TicketData } from "../ticket";
import { routeTicket } from "./routing";
import { publishStationOutcomes } from "./stationNotice";
import { failedStationsMessage, printStations, reprintClock, stationPrinters } from "./stationPrint";
import type { StationSetup } from "./stationSetup";
import { stationQueues } from "./stations";

export interface StationRun {
  setup: StationSetup;
  orderId: string;
  /** The dish of each of the ticket's items, in order. */
  dishIds: string[];
  /** Stations whose ticket of this order already printed and must not print again now. */
  skip: ReadonlySet<string>;
}

/**
 * Step 5 with kitchen stations: each station's ticket at once, a backup where a printer did not
 * take it; the stations that printed are remembered (a later print is a reprint), and those that
 * did not (the board's marker names them). Gives the message naming them, or null.
 */
export async function printOnStations(
  ticket: TicketData,
  paperWidth: 58 | 80,
  destination: PrintDestination,
  stations: StationRun,
  defaultDevice: string,
): Promise<string | null> {
  const now = new Date();
  const routes = routeTicket(ticket, stations.dishIds, stations.setup.stations, stations.setup.categories);
  const outcomes = await printStations(
    {
      routes: routes.filter((route) => !stations.skip.has(route.station.name)),
      defaultWidth: paperWidth,
      printedBefore: stationsPrinted(stations.orderId),
      clock: reprintClock(now),
      defaultDevice,
    },
    stationPrinters((station, options) =>
      destination.print(station, { ...options, stationQueues: stationQueues(stations.setup.stations) }),
    ),
  );
  recordStationPrints(
    stations.orderId,
    outcomes.filter((outcome) => outcome.ok).map((outcome) => outcome.name),
    now,
  );
  recordStationFailures(
    stations.orderId,
    outcomes.filter((outcome) => !outcome.ok).map((outcome) => outcome.name),
    now,
  );
  publishStationOutcomes(outcomes);
  return failedStationsMessage(outcomes);
}
