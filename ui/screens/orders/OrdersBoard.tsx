// The orders board ("/orders"): the day's orders of the active restaurant and their next steps.

import { useCallback, useDeferredValue, useEffect, useMemo, useState, type ReactNode } from "react";
import { Volume2, VolumeX } from "lucide-react";
import type { Order } from "../../api/types";
import { Button } from "../../components/Button";
import { ErrorPanel } from "../../components/ErrorPanel";
import { ConnectionNotice } from "./ConnectionNotice";
import { PrinterNotice } from "./PrinterNotice";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";
import { Spinner } from "../../components/Spinner";
import { Table, TableBody, TableHead, TableHeader, TableRow } from "../../components/Table";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { NewOrderButton } from "../counter/NewOrderButton";
import { BoardDialogsHost } from "./BoardDialogs";
import { Pager } from "../shared/Pager";
import { useOrders } from "./OrdersProvider";
import { matchesFilter, ORDER_STATUSES, statusInfo, type StatusFilter } from "./status";
import { OrderCard, OrderRow } from "./OrderRows";
import { formatDay } from "../shared/format";
import { cn } from "../../components/cn";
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

export function OrdersBoard() {
  return (
    <BoardDialogsHost>
      <Board />
    </BoardDialogsHost>
  );
}

// Relative times ("há 5 minutos") move on with this clock, not with every poll.
const CLOCK_MS = 60_000;

function useClock(periodMs: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), periodMs);
    return () => clearInterval(timer);
  }, [periodMs]);
  return now;
}

interface View {
  filter: StatusFilter;
  page: number;
  pageSize: number;
}

function Board() {
  const { restaurantId } = useRestaurantProfile();
  const orders = useOrders();
  const wide = useMediaQuery(WIDE_QUERY);
  const [view, setView] = useState<View>({ filter: "in_progress", page: 1, pageSize: 10 });
  // The controls follow a click at once; the list follows when React has time for it.
  const listed = useDeferredValue(view);
  const now = useClock(CLOCK_MS);
  const { orders: all } = orders;
  const choosePage = useCallback((page: number) => setView((v) => ({ ...v, page })), []);
  const choosePageSize = useCallback((pageSize: number) => setView((v) => ({ ...v, pageSize, page: 1 })), []);
  const matching = useMemo(
    () => all.filter((order) => matchesFilter(order, listed.filter)),
    [all, listed.filter],
  );

  if (orders.isLoading) {
    return (
      <div className="flex justify-center p-10" data-testid="orders-loading">
        <Spinner className="size-8 text-brand-ink" />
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

  const { filter, pageSize } = view;
  const pages = Math.max(1, Math.ceil(matching.length / listed.pageSize));
  const current = Math.min(listed.page, pages);
  const shown = matching.slice((current - 1) * listed.pageSize, current * listed.pageSize);
  const options = filterOptions(orders.pendingCount);
  const chooseFilter = (value: string) => setView((v) => ({ ...v, filter: value as StatusFilter, page: 1 }));
  const lineProps = (order: Order) => ({
    order,
    fresh: orders.newOrderIds.has(order.id) && order.status === "pending",
    unprinted: orders.isOrderUnprinted(order.id),
    now,
    advanceStatus: orders.advanceStatus,
  });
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
                    ? "border-brand bg-brand/10 text-brand-ink"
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
        <OrdersTable>
          {shown.map((order) => (
            <OrderRow key={order.id} {...lineProps(order)} />
          ))}
        </OrdersTable>
      ) : (
        <div className="grid gap-3">
          {shown.map((order) => (
            <OrderCard key={order.id} {...lineProps(order)} />
          ))}
        </div>
      )}

      <Pager
        sizeLabel="Pedidos por página"
        page={current}
        pages={pages}
        pageSize={pageSize}
        wide={wide}
        onPage={choosePage}
        onPageSize={choosePageSize}
      />
      <p className="text-xs text-slate-500" data-testid="orders-footer">
        {`${formatDay()} — ${orders.orders.length} pedido(s) neste dia.`}
      </p>
    </section>
  );
}

function OrdersTable({ children }: { children: ReactNode }) {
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
      <TableBody>{children}</TableBody>
    </Table>
  );
}
