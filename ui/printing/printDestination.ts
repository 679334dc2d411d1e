// What a print destination is, apart from the destinations themselves (printJob.ts prints on them).

import type { PrintDestinationId } from "./printPrefs";
import type { TicketData, TicketMarks } from "./ticket";

export interface PrintOptions {
  paperWidth?: number;
  /** A station's print: its marks and copies (kitchen stations). */
  marks?: TicketMarks;
  copies?: number;
  /** Queues that other stations print on (or back up to): never the default printer's. */
  stationQueues?: ReadonlySet<string>;
}

export interface PrintDestination {
  id: PrintDestinationId;
  label: string;
  print(ticket: TicketData, options: PrintOptions): Promise<void>;
}
