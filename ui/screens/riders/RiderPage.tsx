// "/motoboys/:motoboyId": one rider's deliveries in progress, history and consolidated figures.

import { errorMessage } from "../../components/errorMessage";
import { useEffect, useState } from "react";
import { Link, useParams } from "react-router";
import { ArrowLeft } from "lucide-react";
import { getRiderActivity } from "../../api/riders";
import type { Order, RiderActivity } from "../../api/types";
import { Badge } from "../../components/Badge";
import { Button } from "../../components/Button";
import { cn } from "../../components/cn";
import { ErrorPanel } from "../../components/ErrorPanel";
import { Input, Label } from "../../components/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";
import { Spinner } from "../../components/Spinner";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { formatCurrency, formatDateTime } from "../shared/format";
import {
  activityQuery,
  changePeriod,
  initialPeriod,
  MONTH_NAMES,
  periodLabel,
  yearChoices,
  type PeriodState,
  type PeriodType,
} from "./activity";
import { WhatsAppLink } from "../shared/WhatsAppLink";

export function RiderPage() {
  const { motoboyId } = useParams();
  if (!motoboyId) {
    return (
      <div className="p-6">
        <ErrorPanel title="Motoboy não encontrado" description="Volte à lista e selecione um motoboy." />
      </div>
    );
  }
  return <RiderActivityView key={motoboyId} riderId={motoboyId} />;
}

function RiderActivityView({ riderId }: { riderId: string }) {
  const { restaurantId } = useRestaurantProfile();
  const [period, setPeriod] = useState<PeriodState>(() => initialPeriod());
  const [data, setData] = useState<RiderActivity | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const query = activityQuery(period);
  const queryKey = query && restaurantId ? `${restaurantId}|${JSON.stringify(query)}|${attempt}` : null;

  const [requested, setRequested] = useState<string | null>(null);
  if (requested !== queryKey) {
    setRequested(queryKey);
    if (queryKey) setLoading(true);
    if (!restaurantId) setError("Motoboy ou restaurante inválido.");
  }

  useEffect(() => {
    if (!queryKey || !restaurantId || !query) return undefined;
    let cancelled = false;
    getRiderActivity(restaurantId, riderId, query)
      .then((answer) => {
        if (cancelled) return;
        setData(answer);
        setError(null);
      })
      .catch((reason: unknown) => {
        if (!cancelled) setError(errorMessage(reason, "Falha ao carregar atividade do motoboy."));
      })
      .finally(() => {
        if (!cancelled) setLoading(false);
      });
    return () => {
      cancelled = true;
    };
    // The key carries the query; the object itself is rebuilt on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [queryKey, riderId]);

  const update = (change: Partial<Omit<PeriodState, "historyPage">>) =>
    setPeriod((state) => changePeriod(state, change));

  if (!data) {
    if (loading || (!error && queryKey)) {
      return (
        <div className="flex justify-center p-10">
          <Spinner className="size-8 text-brand-ink" />
        </div>
      );
    }
    if (error) {
      return (
        <div className="p-6">
          <ErrorPanel
            title="Não foi possível carregar o motoboy"
            description={error}
            onRetry={restaurantId ? () => setAttempt((count) => count + 1) : undefined}
          />
        </div>
      );
    }
  }

  const rider = data?.motoboy;
  const monthly = new Map((data?.monthly ?? []).map((entry) => [entry.month, entry]));
  const monthlyYear = data?.monthlyYear ?? period.year;

  return (
    <section className="mx-auto flex max-w-5xl flex-col gap-6 p-4 sm:p-6" data-testid="rider-page">
      <header className="grid gap-2">
        <Link
          to="/motoboys"
          className="inline-flex items-center gap-1 text-sm text-slate-600 hover:underline"
        >
          <ArrowLeft className="size-4" aria-hidden />
          Motoboys
        </Link>
        {rider && (
          <div className="flex flex-wrap items-center gap-3">
            <h1 className="text-2xl font-semibold text-slate-900">{rider.name}</h1>
            <Badge variant={rider.active ? "success" : "secondary"}>
              {rider.active ? "Ativo" : "Inativo"}
            </Badge>
            <WhatsAppLink phone={rider.phone} />
          </div>
        )}
      </header>

      <OrdersSection
        title="Em entrega agora"
        intro="Pedidos que este motoboy está levando neste momento."
        orders={data?.delivering ?? []}
        empty="Nenhum pedido em entrega."
        withAddress
      />

      <div className="grid gap-2">
        <OrdersSection
          title="Histórico de entregas"
          intro="Pedidos já entregues por este motoboy, paginados."
          orders={data?.history ?? []}
          empty="Nenhuma entrega concluída ainda."
        />
        <div className="flex items-center justify-between gap-2 text-sm text-slate-600">
          <span data-testid="history-footer">
            {`Página ${period.historyPage} de ${Math.max(data?.historyPages ?? 0, 1)} · ${data?.historyTotal ?? 0} entregas`}
          </span>
          <div className="flex gap-2">
            <Button
              variant="outline"
              size="sm"
              disabled={period.historyPage <= 1 || loading}
              onClick={() => setPeriod((state) => ({ ...state, historyPage: state.historyPage - 1 }))}
            >
              Anterior
            </Button>
            <Button
              variant="outline"
              size="sm"
              disabled={!data || data.historyPages <= 0 || period.historyPage >= data.historyPages || loading}
              onClick={() => setPeriod((state) => ({ ...state, historyPage: state.historyPage + 1 }))}
            >
              Próxima
            </Button>
          </div>
        </div>
      </div>

      <section className="grid gap-4">
        <div>
          <h2 className="text-lg font-semibold text-slate-900">Consolidação</h2>
          <p className="text-sm text-slate-600">Totais do período selecionado e visão mensal do ano.</p>
        </div>
        <div className="flex flex-wrap items-end gap-3">
          <div className="grid w-44 gap-1.5">
            <Label htmlFor="period-type">Tipo de período</Label>
            <Select value={period.type} onValueChange={(value) => update({ type: value as PeriodType })}>
              <SelectTrigger id="period-type" aria-label="Tipo de período">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="month">Mês</SelectItem>
                <SelectItem value="year">Ano inteiro</SelectItem>
                <SelectItem value="custom">Personalizado</SelectItem>
              </SelectContent>
            </Select>
          </div>
          <div className="grid w-28 gap-1.5">
            <Label htmlFor="period-year">Ano</Label>
            <Select value={String(period.year)} onValueChange={(value) => update({ year: Number(value) })}>
              <SelectTrigger id="period-year" aria-label="Ano">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {yearChoices().map((year) => (
                  <SelectItem key={year} value={String(year)}>
                    {year}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          {period.type === "month" && (
            <div className="grid w-40 gap-1.5">
              <Label htmlFor="period-month">Mês</Label>
              <Select
                value={String(period.month)}
                onValueChange={(value) => update({ month: Number(value) })}
              >
                <SelectTrigger id="period-month" aria-label="Mês">
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  {MONTH_NAMES.map((name, index) => (
                    <SelectItem key={name} value={String(index + 1)}>
                      {name}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
          )}
          {period.type === "custom" && (
            <>
              <div className="grid gap-1.5">
                <Label htmlFor="period-from">De</Label>
                <Input
                  id="period-from"
                  type="date"
                  value={period.from}
                  onChange={(event) => update({ from: event.target.value })}
                />
              </div>
              <div className="grid gap-1.5">
                <Label htmlFor="period-to">Até</Label>
                <Input
                  id="period-to"
                  type="date"
                  value={period.to}
                  onChange={(event) => update({ to: event.target.value })}
                />
              </div>
            </>
          )}
        </div>
        {data && (
          <div className="grid gap-3 sm:grid-cols-2">
            <div className="rounded-lg border border-slate-200 p-4">
              <p className="text-sm text-slate-600">{periodLabel(data.period)}</p>
              <p className="text-2xl font-semibold text-slate-900">
                {data.period.deliveredCount} <span className="text-sm font-normal">entregas</span>
              </p>
            </div>
            <div className="rounded-lg border border-slate-200 p-4">
              <p className="text-sm text-slate-600">Receita do período</p>
              <p className="text-2xl font-semibold text-slate-900">
                {formatCurrency(data.period.revenue)}{" "}
                <span className="text-sm font-normal">pedidos entregues</span>
              </p>
            </div>
          </div>
        )}
        <div className="grid gap-2">
          <h3 className="font-semibold text-slate-900">{`Mensal · ${monthlyYear}`}</h3>
          <div className="grid grid-cols-2 gap-2 sm:grid-cols-4 lg:grid-cols-6">
            {MONTH_NAMES.map((name, index) => {
              const month = index + 1;
              const entry = monthly.get(month);
              const selected =
                period.type === "month" && period.year === monthlyYear && period.month === month;
              return (
                <button
                  key={name}
                  type="button"
                  aria-pressed={selected}
                  data-testid={`month-${month}`}
                  onClick={() => update({ type: "month", year: monthlyYear, month })}
                  className={cn(
                    "grid cursor-pointer rounded-md border p-2 text-left text-sm",
                    selected ? "border-brand bg-brand/10" : "border-slate-200 hover:bg-slate-50",
                  )}
                >
                  <span className="font-medium">{name}</span>
                  <span className="text-slate-600">
                    {entry ? `${entry.deliveredCount} · ${formatCurrency(entry.revenue)}` : "0 · R$ 0,00"}
                  </span>
                </button>
              );
            })}
          </div>
        </div>
      </section>

      {data && loading && (
        <div className="flex justify-center">
          <Spinner />
        </div>
      )}
      {data && error && (
        <p role="alert" className="text-sm text-red-600">
          {error}
        </p>
      )}
    </section>
  );
}

function OrdersSection({
  title,
  intro,
  orders,
  empty,
  withAddress = false,
}: {
  title: string;
  intro: string;
  orders: Order[];
  empty: string;
  withAddress?: boolean;
}) {
  return (
    <section className="grid gap-2">
      <div>
        <h2 className="text-lg font-semibold text-slate-900">{title}</h2>
        <p className="text-sm text-slate-600">{intro}</p>
      </div>
      {orders.length === 0 ? (
        <p className="text-sm text-slate-500">{empty}</p>
      ) : (
        <ul className="grid gap-2">
          {orders.map((order) => (
            <li
              key={order.id}
              className="flex flex-wrap items-center justify-between gap-2 rounded-md border border-slate-200 p-3 text-sm"
            >
              <div className="grid">
                <span className="font-medium">{`Pedido #${order.number}`}</span>
                <span className="text-slate-600">
                  {order.customer}
                  {withAddress && order.customerAddress ? ` · ${order.customerAddress}` : ""}
                </span>
              </div>
              <div className="grid text-right">
                <span className="font-medium">{formatCurrency(order.total)}</span>
                <span className="text-slate-500">{formatDateTime(order.releasedAt)}</span>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
