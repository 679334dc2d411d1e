// The print dialog's previews on a computer with kitchen stations: one paper per station.

import { useMemo } from "react";
import type { Order } from "../../api/types";
import { PaperPreview } from "../escpos/PaperPreview";
import { stationsPrinted } from "../printStatus";
import { columnsForWidth, type TicketData } from "../ticket";
import { routeTicket } from "./routing";
import { stationBytes } from "./stationPrint";
import type { StationRun } from "./stationRun";
import type { StationSetup } from "./stationSetup";

export interface StationPreview {
  name: string;
  columns: number;
  bytes: Uint8Array;
}

/**
 * The order's station print: a pending order (its acceptance waiting on the tickets) prints only
 * the stations that did not print yet; any other print is a reprint of every station.
 */
export function stationRunOf(order: Order, setup: StationSetup): StationRun {
  return {
    setup,
    orderId: order.id,
    dishIds: order.items.map((item) => item.dishId),
    skip: order.status === "pending" ? stationsPrinted(order.id) : new Set(),
  };
}

export function useStationPreviews(
  order: Order | null,
  ticket: TicketData | null,
  setup: StationSetup | null,
  paperWidth: 58 | 80,
): StationPreview[] | null {
  return useMemo(() => {
    if (!order || !ticket || !setup) return null;
    const dishIds = order.items.map((item) => item.dishId);
    return routeTicket(ticket, dishIds, setup.stations, setup.categories).map((route) => {
      const width = route.station.paperWidth ?? paperWidth;
      return {
        name: route.station.name,
        columns: columnsForWidth(width),
        bytes: stationBytes(route.ticket, width, route.marks, 1),
      };
    });
  }, [order, ticket, setup, paperWidth]);
}

export function StationPreviews({ previews }: { previews: StationPreview[] }) {
  return (
    <div className="grid gap-3">
      {previews.map((preview) => (
        <section key={preview.name} aria-label={`Estação ${preview.name}`} className="grid gap-1">
          <h3 className="text-sm font-medium text-slate-800">{`Estação ${preview.name}`}</h3>
          <PaperPreview bytes={preview.bytes} columns={preview.columns} />
        </section>
      ))}
    </div>
  );
}
