// Money and time as the board shows them (pt-BR).

import { formatDistanceToNow } from "date-fns";
import { ptBR } from "date-fns/locale";
import { formatIssuedAt } from "../../printing/ticket";
import { centsOf, formatCents } from "./money";

/** An amount a record keeps in reais, shown as money: to whole cents first, like every sum. */
export function formatCurrency(reais: number): string {
  return formatCents(centsOf(reais));
}

export function formatRelative(value: string, now: Date = new Date()): string {
  const time = Date.parse(value);
  if (Number.isNaN(time)) return value || "—";
  // A clock slightly behind the backend's must not read as "em alguns segundos".
  const at = Math.min(time, now.getTime());
  return formatDistanceToNow(at, { addSuffix: true, locale: ptBR });
}

export function formatDay(now: Date = new Date()): string {
  const day = String(now.getDate()).padStart(2, "0");
  const month = String(now.getMonth() + 1).padStart(2, "0");
  return `${day}/${month}/${now.getFullYear()}`;
}

/** dd/MM/yyyy HH:mm; an unparsable value is shown as it came. */
export function formatDateTime(value: string): string {
  return formatIssuedAt(value).replace(",", "");
}
