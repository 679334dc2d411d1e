// The orders board ("/orders"): the day's orders of the active restaurant and their next steps.

import { useState, type KeyboardEvent } from "react";
import { Volume2, VolumeX } from "lucide-react";
import type { Order } from "../../api/types";
import { Button } from "../../components/button";
import { cn } from "../../components/cn";
import { ErrorPanel } from "../../components/error-panel";
import { ConnectionNotice } from "./ConnectionNotice";
import { PrinterNotice } from "./PrinterNotice";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/select";
import { Spinner } from "../../components/spinner";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../components/table";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { NewOrderButton } from "../counter/NewOrderButton";
import { BoardDialogsHost, useBoardDialogs } from "./BoardDialogs";
import { CancelOrderButton } from "./CancelOrderDialog";
import { formatCurrency, formatDay, formatRelative } from "../shared/format";
import { Pager } from "../shared/Pager";
import { OrderDetailsButton } from "./OrderDetailsDialog";
import { useOrders } from "./OrdersProvider";
import { OrderStatusAction } from "./OrderStatusAction";
import { matchesFilter, ORDER_STATUSES, paymentLabel, statusInfo, type StatusFilter } from "./status";
import { UnprintedMarker } from "./UnprintedMarker";
import { UnprintedSummary } from "./UnprintedSummary";
import { useMediaQuery, WIDE_QUERY } from "../shared/useMediaQuery";

function filterOptions(pendingCount: number): { value: StatusFilter; label: string }[] {
  return [
    { value: "in_progress", label: "Em andamento" },
    { value: "all", label: "Todos" },
    ...ORDER_STATUSES.map((status) => ({
      value: status as StatusFilter,
      label:
        status === "pending" && pendingCount > 0
          ? `${statusInfo(status).label} (${pendingCount})`
          : statusInfo(status).label,
    })),
  ];
}

function StatusLabel({ status }: { status: string }) {
  const info = statusInfo(status);
  return (
    <span className="inline-flex items-center gap-1.5 text-sm">
      <span className={cn("size-2 rounded-full", info.dot)} aria-hidden />
      {info.label}
    </span>
  );
}

export function OrdersBoard() {
  return (
    <BoardDialogsHost>
      <Board />
    </BoardDialogsHost>
  );
}

function Board() {
  const { restaurantId } = useRestaurantProfile();
  const orders = useOrders();
  const wide = useMediaQuery(WIDE_QUERY);
  const [filter, setFilter] = useState<StatusFilter>("in_progress");
  const [pageSize, setPageSize] = useState(10);
  const [page, setPage] = useState(1);

  if (orders.isLoading) {
    return (
      <div className="flex justify-center p-10" data-testid="orders-loading">
        <Spinner className="size-8 text-brand" />
      </div>
    );
  }
  if (orders.errorMessage !== null || restaurantId === null) {
    return (
      <div className="p-6">
        <ErrorPanel
          title="Não foi possível carregar os pedidos"
          description={
            restaurantId === null
              ? "Selecione um restaurante para continuar."
              : orders.errorMessage || "Verifique a conexão com o servidor e tente novamente."
          }
          onRetry={restaurantId === null ? undefined : orders.reload}
        />
      </div>
    );
  }

  const visible = orders.orders.filter((order) => matchesFilter(order, filter));
  const pages = Math.max(1, Math.ceil(visible.length / pageSize));
  const current = Math.min(page, pages);
  const shown = visible.slice((current - 1) * pageSize, current * pageSize);
  const options = filterOptions(orders.pendingCount);
  const chooseFilter = (value: string) => {
    setFilter(value as StatusFilter);
    setPage(1);
  };

  return (
    <section className="mx-auto flex max-w-6xl flex-col gap-4 p-4 sm:p-6" data-testid="orders-board">
      <ConnectionNotice />
      <PrinterNotice />
      <UnprintedSummary />

      <div className="flex flex-wrap items-center gap-2">
        {wide ? (
          <div role="radiogroup" aria-label="Filtrar por status" className="flex flex-wrap gap-1">
            {options.map((option) => (
              <button
                key={option.value}
                type="button"
                role="radio"
                aria-checked={filter === option.value}
                onClick={() => chooseFilter(option.value)}
                className={cn(
                  "cursor-pointer rounded-full border px-3 py-1.5 text-sm",
                  filter === option.value
                    ? "border-brand bg-brand/10 text-brand"
                    : "border-slate-300 text-slate-700 hover:bg-slate-50",
                )}
              >
                {option.label}
              </button>
            ))}
          </div>
        ) : (
          <div className="w-56">
            <Select value={filter} onValueChange={chooseFilter}>
              <SelectTrigger aria-label="Filtrar por status">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {options.map((option) => (
                  <SelectItem key={option.value} value={option.value}>
                    {option.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
        )}
        <div className="ml-auto flex items-center gap-2">
          <NewOrderButton />
          {orders.pendingCount > 0 && (
            <Button size="sm" onClick={() => chooseFilter("pending")}>
              {`Novos (${orders.pendingCount})`}
            </Button>
          )}
          <Button
            variant="outline"
            size="sm"
            aria-pressed={!orders.alertsMuted}
            onClick={() => orders.setAlertsMuted(!orders.alertsMuted)}
          >
            {orders.alertsMuted ? <VolumeX /> : <Volume2 />}
            {orders.alertsMuted ? "Som off" : "Som on"}
          </Button>
        </div>
      </div>

      {shown.length === 0 ? (
        <p className="rounded-md border border-dashed border-slate-300 p-8 text-center text-sm text-slate-500">
          Sem pedidos.
        </p>
      ) : wide ? (
        <OrdersTable orders={shown} />
      ) : (
        <div className="grid gap-3">
          {shown.map((order) => (
            <OrderCard key={order.id} order={order} />
          ))}
        </div>
      )}

      <Pager
        sizeLabel="Pedidos por página"
        page={current}
        pages={pages}
        pageSize={pageSize}
        wide={wide}
        onPage={setPage}
        onPageSize={(size) => {
          setPageSize(size);
          setPage(1);
        }}
      />
      <p className="text-xs text-slate-500" data-testid="orders-footer">
        {`${formatDay()} — ${orders.orders.length} pedido(s) neste dia.`}
      </p>
    </section>
  );
}

function stop(event: { stopPropagation(): void }) {
  event.stopPropagation();
}

function OrdersTable({ orders }: { orders: Order[] }) {
  return (
    <Table>
      <TableHeader>
        <TableRow>
          <TableHead className="w-10">
            <span className="sr-only">Detalhes</span>
          </TableHead>
          <TableHead>Comanda</TableHead>
          <TableHead>Pedido realizado</TableHead>
          <TableHead>Cliente</TableHead>
          <TableHead>Pagamento</TableHead>
          <TableHead>Status</TableHead>
          <TableHead className="text-right">Total do pedido</TableHead>
          <TableHead />
          <TableHead />
        </TableRow>
      </TableHeader>
      <TableBody>
        {orders.map((order) => (
          <OrderRow key={order.id} order={order} />
        ))}
      </TableBody>
    </Table>
  );
}

/** A pending order that arrived a short while ago stands out. */
function useFreshOrder(order: Order): boolean {
  return useOrders().newOrderIds.has(order.id) && order.status === "pending";
}
const FRESH = "bg-amber-50 ring-2 ring-inset ring-amber-400";

function OrderRow({ order }: { order: Order }) {
  const dialogs = useBoardDialogs();
  const fresh = useFreshOrder(order);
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
      <TableCell>{formatRelative(order.releasedAt)}</TableCell>
      <TableCell>{order.customer}</TableCell>
      <TableCell>{paymentLabel(order, "—")}</TableCell>
      <TableCell>
        <StatusLabel status={order.status} />
      </TableCell>
      <TableCell className="text-right">{formatCurrency(order.total)}</TableCell>
      <TableCell onClick={stop}>
        <OrderStatusAction order={order} />
      </TableCell>
      <TableCell onClick={stop}>
        <CancelOrderButton order={order} onOpen={() => dialogs.open("cancel", order)} />
      </TableCell>
    </TableRow>
  );
}

function OrderCard({ order }: { order: Order }) {
  const { isOrderUnprinted } = useOrders();
  const dialogs = useBoardDialogs();
  const fresh = useFreshOrder(order);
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
            {isOrderUnprinted(order.id) && <UnprintedMarker order={order} />}
          </span>
          <StatusLabel status={order.status} />
        </div>
        {order.code && <span className="text-xs text-slate-500">{order.code}</span>}
        <span className="text-sm text-slate-700">{order.customer}</span>
        <div className="flex items-center justify-between text-sm text-slate-600">
          <span>{paymentLabel(order, "Pagamento")}</span>
          <span>{formatRelative(order.releasedAt)}</span>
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
          <OrderStatusAction order={order} />
          <CancelOrderButton order={order} onOpen={() => dialogs.open("cancel", order)} />
        </div>
      </div>
    </article>
  );
}
