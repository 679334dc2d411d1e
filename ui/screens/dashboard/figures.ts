// What the dashboard shows for its figures: comparison texts, colours, the chart period and labels.

import { format } from "date-fns";
import { ptBR } from "date-fns/locale";
import type { PopularProduct, RevenuePoint } from "../../api/types";

export type Tone = "good" | "bad";

let percent: Intl.NumberFormat | undefined;

/** "+12,50% em relação a ontem"; without a base, "Sem base de comparação em relação a ontem". */
export function comparisonText(changePct: number | null, label: string): string {
  if (changePct === null) return `Sem base de comparação ${label}`;
  percent ??= new Intl.NumberFormat("pt-BR", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  const sign = changePct > 0 ? "+" : "";
  return `${sign}${percent.format(changePct)}% ${label}`;
}

/** A rise is good, except where fewer is better (cancellations). */
export function comparisonTone(changePct: number | null, inverted = false): Tone {
  const rising = changePct !== null && changePct > 0;
  return rising !== inverted ? "good" : "bad";
}

export const TONE_CLASS: Record<Tone, string> = { good: "text-brand-ink", bad: "text-teal-700" };

export type MarginColour = "muted" | "primary" | "amber" | "tertiary";

export function marginColour(marginPct: number | null): MarginColour {
  if (marginPct === null) return "muted";
  if (marginPct < 30) return "primary";
  if (marginPct < 55) return "amber";
  return "tertiary";
}

export const MARGIN_CLASS: Record<MarginColour, string> = {
  muted: "text-slate-500",
  primary: "text-brand-ink",
  amber: "text-amber-500",
  tertiary: "text-teal-700",
};

let oneDecimal: Intl.NumberFormat | undefined;

/** "42,5%"; nothing when the backend has no margin. */
export function marginText(marginPct: number | null): string {
  if (marginPct === null) return "";
  oneDecimal ??= new Intl.NumberFormat("pt-BR", { minimumFractionDigits: 1, maximumFractionDigits: 1 });
  return `${oneDecimal.format(marginPct)}%`;
}

export type Period = "90d" | "30d" | "7d";

export const PERIODS: { value: Period; label: string; days: number }[] = [
  { value: "90d", label: "Últimos 3 meses", days: 90 },
  { value: "30d", label: "Último mês", days: 30 },
  { value: "7d", label: "Últimos 7 dias", days: 7 },
];

/** A "yyyy-MM-dd" text as local midnight of that day; null when it is not such a date. */
export function localDate(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (!match) return null;
  return new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
}

/** The points on or after local midnight of the period's first day (today counts as one). */
export function pointsInPeriod(series: RevenuePoint[], days: number, now: Date = new Date()): RevenuePoint[] {
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - (days - 1));
  return series.filter((point) => {
    const day = localDate(point.date);
    return day !== null && day.getTime() >= start.getTime();
  });
}

/** The five most sold, most first. */
export function topProducts(products: PopularProduct[]): PopularProduct[] {
  return [...products].sort((a, b) => b.quantity - a.quantity).slice(0, 5);
}

/** Word by word into lines of at most `width` characters; a longer word keeps a line to itself. */
export function wrapName(name: string, width = 14): string[] {
  const lines: string[] = [];
  let line = "";
  for (const word of name.trim().split(/\s+/).filter(Boolean)) {
    const joined = line ? `${line} ${word}` : word;
    if (line && joined.length > width) {
      lines.push(line);
      line = word;
    } else {
      line = joined;
    }
  }
  if (line) lines.push(line);
  return lines;
}

let count: Intl.NumberFormat | undefined;

/** Narrow: ["dez, 2026 · 1.234 itens"]; wide: ["dezembro, 2026", "1.234 itens no mês"]. */
export function monthSubtitle(total: number, wide: boolean, now: Date = new Date()): string[] {
  count ??= new Intl.NumberFormat("pt-BR");
  const items = count.format(total);
  if (!wide) return [`${format(now, "MMM, yyyy", { locale: ptBR })} · ${items} itens`];
  return [format(now, "MMMM, yyyy", { locale: ptBR }), `${items} itens no mês`];
}

let shortDay: Intl.DateTimeFormat | undefined;

/** "15 de dez." for a "yyyy-MM-dd" text; the text itself when it is no date. */
export function shortDate(text: string): string {
  const day = localDate(text);
  if (!day) return text;
  shortDay ??= new Intl.DateTimeFormat("pt-BR", { month: "short", day: "numeric" });
  return shortDay.format(day);
}

let compact: Intl.NumberFormat | undefined;

/** "R$ 1,2 mil" on the revenue axis. */
export function compactMoney(reais: number): string {
  compact ??= new Intl.NumberFormat("pt-BR", {
    style: "currency",
    currency: "BRL",
    notation: "compact",
    maximumFractionDigits: 1,
  });
  return compact.format(reais);
}
