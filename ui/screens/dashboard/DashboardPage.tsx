// "/dashboard": the active restaurant's month in five figures, the revenue over a period and the top products.

import { errorMessage } from "../../components/errorMessage";
import { format } from "date-fns";
import { useCallback, useEffect, useState } from "react";
import { getDashboard } from "../../api/dashboard";
import { formatCurrency } from "../shared/format";
import type { DashboardSummary } from "../../api/types";
import { cn } from "../../components/cn";
import { ErrorPanel } from "../../components/ErrorPanel";
import { Spinner } from "../../components/Spinner";
import { usePolling } from "../../session/polling";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { FigureCard } from "./FigureCard";
import { MARGIN_CLASS, marginColour, marginText } from "./figures";
import { RevenueChart } from "./RevenueChart";
import { TopProductsChart } from "./TopProductsChart";
import { useMediaQuery, WIDE_QUERY } from "../shared/useMediaQuery";

type Load =
  | { state: "loading" }
  | { state: "failed"; message: string }
  | { state: "ready"; summary: DashboardSummary; updatedAt: Date; refreshFailure: string | null };

/** The figures move with every order: a dashboard left open must not show a morning's numbers at night. */
export const DASHBOARD_REFRESH_MS = 5 * 60_000;

const LOAD_FAILED = "Falha ao carregar o dashboard.";

/**
 * Loads on every change of restaurant and every retry, then again every five minutes and whenever
 * the window comes back into focus; late answers of a previous restaurant are dropped. A failed
 * refresh keeps the figures on screen and says so.
 */
function useDashboard(restaurantId: string | null) {
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const [generation, setGeneration] = useState(0);
  const retry = useCallback(() => setGeneration((count) => count + 1), []);

  const [loadedFor, setLoadedFor] = useState("");
  const key = `${restaurantId ?? ""}#${generation}`;
  if (loadedFor !== key) {
    setLoadedFor(key);
    setLoad({ state: "loading" });
  }

  const { runSoon } = usePolling<DashboardSummary>({
    enabled: restaurantId !== null,
    loopKey: key,
    periodMs: DASHBOARD_REFRESH_MS,
    immediate: true,
    runWhenVisible: true,
    task: () => getDashboard(restaurantId as string),
    onResult: (summary) => setLoad({ state: "ready", summary, updatedAt: new Date(), refreshFailure: null }),
    onError: (reason) =>
      setLoad((current) =>
        current.state === "ready"
          ? { ...current, refreshFailure: errorMessage(reason, LOAD_FAILED) }
          : { state: "failed", message: errorMessage(reason, LOAD_FAILED) },
      ),
  });
  useEffect(() => {
    window.addEventListener("focus", runSoon);
    return () => window.removeEventListener("focus", runSoon);
  }, [runSoon]);

  return { load, retry };
}

function UpdatedAt({ at, failure }: { at: Date; failure: string | null }) {
  return (
    <p className="text-right text-xs text-slate-500" data-testid="dashboard-updated">
      {`Atualizado às ${format(at, "HH:mm")}`}
      {failure && <span className="ml-2 text-amber-700">{`Não foi possível atualizar: ${failure}`}</span>}
    </p>
  );
}

function FigureCards({ summary }: { summary: DashboardSummary }) {
  const margin = marginText(summary.grossMarginMonthPct);
  const lastMonth = "em relação ao mês passado";
  return (
    <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-5">
      <FigureCard
        title="Faturamento Total (mês)"
        explanation="Soma do valor de todos os pedidos concluídos neste mês."
        value={formatCurrency(summary.revenueMonth)}
        changePct={summary.revenueMonthChangePct}
        comparisonLabel={lastMonth}
      />
      <FigureCard
        title="Margem Bruta (mês)"
        explanation="Lucro bruto do mês (faturamento menos custo dos produtos) e o percentual sobre o faturamento."
        value={
          <span className="flex flex-wrap items-baseline gap-2">
            {formatCurrency(summary.grossProfitMonth)}
            <span
              className={cn("text-base", MARGIN_CLASS[marginColour(summary.grossMarginMonthPct)])}
              data-testid="gross-margin"
              data-colour={marginColour(summary.grossMarginMonthPct)}
            >
              {margin}
            </span>
          </span>
        }
        changePct={summary.grossProfitMonthChangePct}
        comparisonLabel={lastMonth}
      />
      <FigureCard
        title="Pedidos (mês)"
        explanation="Quantidade de pedidos realizados neste mês."
        value={summary.ordersMonth.toLocaleString("pt-BR")}
        changePct={summary.ordersMonthChangePct}
        comparisonLabel={lastMonth}
      />
      <FigureCard
        title="Pedidos (dia)"
        explanation="Quantidade de pedidos realizados hoje."
        value={summary.ordersToday.toLocaleString("pt-BR")}
        changePct={summary.ordersTodayChangePct}
        comparisonLabel="em relação a ontem"
      />
      <FigureCard
        title="Cancelamentos (mês)"
        explanation="Quantidade de pedidos cancelados neste mês."
        value={summary.cancellationsMonth.toLocaleString("pt-BR")}
        changePct={summary.cancellationsMonthChangePct}
        comparisonLabel={lastMonth}
        inverted
      />
    </div>
  );
}

export function DashboardPage() {
  const { restaurantId } = useRestaurantProfile();
  const { load, retry } = useDashboard(restaurantId);
  const wide = useMediaQuery(WIDE_QUERY);

  if (!restaurantId || load.state === "failed") {
    return (
      <section className="mx-auto max-w-3xl p-4 sm:p-6">
        <ErrorPanel
          title="Não foi possível carregar o dashboard"
          description={
            restaurantId
              ? load.state === "failed"
                ? load.message
                : null
              : "Selecione um restaurante para continuar."
          }
          onRetry={restaurantId ? retry : undefined}
        />
      </section>
    );
  }
  if (load.state === "loading") {
    return (
      <div className="flex justify-center p-10" aria-busy="true">
        <Spinner />
      </div>
    );
  }
  const { summary } = load;
  return (
    <section className="mx-auto flex max-w-7xl flex-col gap-4 p-4 sm:p-6" data-testid="dashboard-page">
      <UpdatedAt at={load.updatedAt} failure={load.refreshFailure} />
      <FigureCards summary={summary} />
      <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
        <div className="lg:col-span-2">
          <RevenueChart series={summary.revenueSeries} />
        </div>
        <TopProductsChart
          products={summary.popularProducts}
          monthTotal={summary.popularMonthTotal}
          wide={wide}
        />
      </div>
    </section>
  );
}
