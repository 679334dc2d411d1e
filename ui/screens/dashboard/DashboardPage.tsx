// "/dashboard": the active restaurant's month in five figures, the revenue over a period and the top products.

import { useCallback, useEffect, useState } from "react";
import { getDashboard } from "../../api/dashboard";
import { formatCurrency } from "../../api/money";
import type { DashboardSummary } from "../../api/types";
import { cn } from "../../components/cn";
import { ErrorPanel } from "../../components/error-panel";
import { Spinner } from "../../components/spinner";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { FigureCard } from "./FigureCard";
import { MARGIN_CLASS, marginColour, marginText } from "./figures";
import { RevenueChart } from "./RevenueChart";
import { TopProductsChart } from "./TopProductsChart";
import { useWideWindow } from "./useWideWindow";

type Load =
  { state: "loading" } | { state: "failed"; message: string } | { state: "ready"; summary: DashboardSummary };

function messageOf(error: unknown): string {
  return error instanceof Error && error.message.trim() !== ""
    ? error.message
    : "Falha ao carregar o dashboard.";
}

/** Loads on every change of restaurant and every retry; late answers are dropped. */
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

  useEffect(() => {
    if (!restaurantId) return undefined;
    let cancelled = false;
    getDashboard(restaurantId).then(
      (summary) => !cancelled && setLoad({ state: "ready", summary }),
      (reason: unknown) => !cancelled && setLoad({ state: "failed", message: messageOf(reason) }),
    );
    return () => {
      cancelled = true;
    };
  }, [restaurantId, generation]);

  return { load, retry };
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
  const wide = useWideWindow();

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
