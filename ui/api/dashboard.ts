import { asList, asRecord, numberOf, optionalNumber, reaisOf, textOf } from "./json";
import { restaurantPath } from "./paths";
import { requestRecord } from "./request";
import type { DashboardSummary, PopularProduct, RevenuePoint } from "./types";

function mapRevenuePoint(value: unknown): RevenuePoint {
  const raw = asRecord(value);
  return { date: textOf(raw.date), revenue: reaisOf(raw.revenue_cents) };
}

function mapPopularProduct(value: unknown): PopularProduct {
  const raw = asRecord(value);
  return { name: textOf(raw.name), quantity: numberOf(raw.quantity) };
}

/** Percentages stay null when there is no base for comparison. */
export function mapDashboard(value: unknown): DashboardSummary {
  const raw = asRecord(value);
  return {
    revenueMonth: reaisOf(raw.revenue_month_cents),
    revenueMonthChangePct: optionalNumber(raw.revenue_month_change_pct),
    grossProfitMonth: reaisOf(raw.gross_profit_month_cents),
    grossProfitMonthChangePct: optionalNumber(raw.gross_profit_month_change_pct),
    grossMarginMonthPct: optionalNumber(raw.gross_margin_month_pct),
    grossMarginMonthChangePct: optionalNumber(raw.gross_margin_month_change_pct),
    ordersMonth: numberOf(raw.orders_month),
    ordersMonthChangePct: optionalNumber(raw.orders_month_change_pct),
    ordersToday: numberOf(raw.orders_today),
    ordersTodayChangePct: optionalNumber(raw.orders_today_change_pct),
    cancellationsMonth: numberOf(raw.cancellations_month),
    cancellationsMonthChangePct: optionalNumber(raw.cancellations_month_change_pct),
    revenueSeries: asList(raw.revenue_series).map(mapRevenuePoint),
    popularProducts: asList(raw.popular_products).map(mapPopularProduct),
    popularMonthTotal: numberOf(raw.popular_month_total),
    popularMonthChangePct: optionalNumber(raw.popular_month_change_pct),
  };
}

export function getDashboard(restaurantId: string): Promise<DashboardSummary> {
  return requestRecord(
    restaurantPath(restaurantId, "dashboard"),
    { fallbackError: "Falha ao carregar o dashboard." },
    mapDashboard,
  );
}
