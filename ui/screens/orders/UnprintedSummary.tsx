// The board's reminder of the tickets still to print, with one action that prints them in order.

import { useState } from "react";
import { Printer } from "lucide-react";
import type { Order } from "../../api/types";
import { Button } from "../../components/Button";
import { useOrders } from "./OrdersProvider";
import { isInProgress } from "./status";
import { UnprintedPrintRun } from "./UnprintedPrintRun";

/** Orders of the list still in progress whose ticket was not printed, oldest first. */
export function ticketsToPrint(orders: readonly Order[], unprinted: ReadonlySet<string>): Order[] {
  return orders
    .filter((order) => unprinted.has(order.id) && isInProgress(order.status))
    .sort((a, b) => a.number - b.number || a.releasedAt.localeCompare(b.releasedAt));
}

export const unprintedCountText = (count: number) =>
  count === 1 ? "1 comanda não impressa" : `${count} comandas não impressas`;

export function UnprintedSummary() {
  const { orders, unprintedOrderIds } = useOrders();
  // The run keeps the list it started with: a ticket printed leaves the summary, not the run.
  const [run, setRun] = useState<Order[] | null>(null);
  const pending = ticketsToPrint(orders, unprintedOrderIds);
  if (pending.length === 0 && run === null) return null;
  return (
    <>
      {pending.length > 0 && (
        <div
          role="status"
          data-testid="unprinted-summary"
          className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900"
        >
          <span className="flex items-center gap-2">
            <Printer className="size-4" aria-hidden />
            {unprintedCountText(pending.length)}
          </span>
          <Button variant="outline" size="sm" disabled={run !== null} onClick={() => setRun(pending)}>
            Imprimir todas
          </Button>
        </div>
      )}
      {run && <UnprintedPrintRun orders={run} autoPrint onDone={() => setRun(null)} />}
    </>
  );
}
