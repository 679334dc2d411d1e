// What the rider page asks the backend for, from the state of its period controls.

import type { RiderActivityQuery } from "../../api/types";

export const MONTH_NAMES = [
  "Janeiro",
  "Fevereiro",
  "Março",
  "Abril",
  "Maio",
  "Junho",
  "Julho",
  "Agosto",
  "Setembro",
  "Outubro",
  "Novembro",
  "Dezembro",
] as const;

export const HISTORY_PAGE_SIZE = 10;

export type PeriodType = "month" | "year" | "custom";

export interface PeriodState {
  type: PeriodType;
  year: number;
  month: number;
  from: string;
  to: string;
  historyPage: number;
}

export function initialPeriod(now: Date = new Date()): PeriodState {
  return {
    type: "month",
    year: now.getFullYear(),
    month: now.getMonth() + 1,
    from: "",
    to: "",
    historyPage: 1,
  };
}

/** Any change of the period sends the history back to its first page. */
export function changePeriod(
  state: PeriodState,
  change: Partial<Omit<PeriodState, "historyPage">>,
): PeriodState {
  return { ...state, ...change, historyPage: 1 };
}

/** The request for this state, or null when a custom period is still missing a date. */
export function activityQuery(state: PeriodState): RiderActivityQuery | null {
  const base = { year: state.year, historyPage: state.historyPage, historyPageSize: HISTORY_PAGE_SIZE };
  if (state.type === "month") return { ...base, month: state.month };
  if (state.type === "year") return { ...base, month: "all" };
  if (!state.from || !state.to) return null;
  return { ...base, from: state.from, to: state.to };
}

/** The current year and the five before it, newest first. */
export function yearChoices(now: Date = new Date()): number[] {
  const year = now.getFullYear();
  return Array.from({ length: 6 }, (_, index) => year - index);
}

export function periodLabel(period: { custom: boolean; month: number | null; year: number | null }): string {
  if (period.custom) return "Período personalizado";
  if (!period.month) return `Ano ${period.year ?? ""}`.trim();
  return `${MONTH_NAMES[period.month - 1] ?? period.month} de ${period.year ?? ""}`.trim();
}
