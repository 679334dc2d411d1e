// One order of the board: a table row on wide windows, a card on narrow ones. Both are memoised on
// their props, which are the order object and plain values: a poll keeps the object of an order whose
// record did not change, so only the rows of changed orders are drawn again.

import { memo, type KeyboardEvent } from "react";
import type { Order } from "../../api/types";
import { cn } from "../../components/cn";
import { TableCell, TableRow } from "../../components/Table";
import { formatCurrency, formatRelative } from "../shared/format";
import { useBoardDialogs } from "./BoardDialogs";
import { CancelOrderButton } from "./CancelOrderDialog";
import { OrderDetailsButton } from "./OrderDetailsDialog";
import { OrderStatusAction, type AdvanceStatus } from "./OrderStatusAction";
import { paymentLabel, statusInfo } from "./status";
import { UnprintedMarker } from "./UnprintedMarker";

export interface OrderLineProps {
  order: Order;
  /** A pending order that arrived a short while ago stands out. */
  fresh: boolean;
  unprinted: boolean;
  /** The board's clock (ms) for the relative times; it ticks slower than the polls. */
  now: number;
  advanceStatus: AdvanceStatus;
}

const FRESH = "bg-amber-50 ring-2 ring-inset ring-amber-400";

export function StatusLabel({ status }: { status: string }) {
  const info = statusInfo(status);
  return (
    <span className="inline-flex items-center gap-1.5 text-sm">
      <span className={cn("size-2 rounded-full", info.dot)} aria-hidden />
      {info.label}
    </span>
  );
}

function stop(event: { stopPropagation(): void }) {
  event.stopPropagation();
}

export const OrderRow = memo(function OrderRow({
  order,
  fresh,
  unprinted,
  now,
  advanceStatus,
}: OrderLineProps) {
  const dialogs = useBoardDialogs();
  const openDetails = () => dialogs.open("details", order);
  return (
    <TableRow
      data-testid={`order-row-${order.id}`}
      data-new={fresh || undefined}
      className={cn("cursor-pointer", fresh && FRESH)}
      onClick={openDetails}
    >
      <TableCell onClick={stop}>
        <OrderDetailsButton onOpen={openDetails} />
      </TableCell>
      <TableCell className="font-medium">{order.number}</TableCell>
      <TableCell>{formatRelative(order.releasedAt, new Date(now))}</TableCell>
      <TableCell>{order.customer}</TableCell>
      <TableCell>{paymentLabel(order, "—")}</TableCell>
      <TableCell>
        <StatusLabel status={order.status} />
      </TableCell>
      <TableCell className="text-right">{formatCurrency(order.total)}</TableCell>
      <TableCell onClick={stop}>
        <OrderStatusAction order={order} unprinted={unprinted} advanceStatus={advanceStatus} />
      </TableCell>
      <TableCell onClick={stop}>
        <CancelOrderButton order={order} onOpen={() => dialogs.open("cancel", order)} />
      </TableCell>
    </TableRow>
  );
});

export const OrderCard = memo(function OrderCard({
  order,
  fresh,
  unprinted,
  now,
  advanceStatus,
}: OrderLineProps) {
  const dialogs = useBoardDialogs();
  const openDetails = () => dialogs.open("details", order);
  const onKey = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      openDetails();
    }
  };
  return (
    <article
      data-testid={`order-card-${order.id}`}
      data-new={fresh || undefined}
      className={cn("rounded-lg border border-slate-200 bg-white shadow-xs", fresh && FRESH)}
    >
      <div
        role="button"
        tabIndex={0}
        aria-label={`Comanda ${order.number}`}
        onClick={openDetails}
        onKeyDown={onKey}
        className="grid cursor-pointer gap-1 p-4 outline-none focus-visible:ring-2 focus-visible:ring-brand/40"
      >
        <div className="flex items-center justify-between gap-2">
          <span className="flex items-center gap-2 font-semibold text-slate-900">
            {`Comanda ${order.number}`}
            {unprinted && <UnprintedMarker order={order} />}
          </span>
          <StatusLabel status={order.status} />
        </div>
        {order.code && <span className="text-xs text-slate-500">{order.code}</span>}
        <span className="text-sm text-slate-700">{order.customer}</span>
        <div className="flex items-center justify-between text-sm text-slate-600">
          <span>{paymentLabel(order, "Pagamento")}</span>
          <span>{formatRelative(order.releasedAt, new Date(now))}</span>
        </div>
        <span className="text-right font-semibold text-slate-900">{formatCurrency(order.total)}</span>
      </div>
      <div
        className="flex items-center justify-between gap-2 border-t border-slate-100 px-4 py-2"
        onClick={stop}
        onKeyDown={stop}
      >
        <OrderDetailsButton onOpen={openDetails} />
        <div className="flex items-center gap-2">
          <OrderStatusAction order={order} unprinted={unprinted} advanceStatus={advanceStatus} />
          <CancelOrderButton order={order} onOpen={() => dialogs.open("cancel", order)} />
        </div>
      </div>
    </article>
  );
});
