// Statuses, payment and cancel labels of the orders board.

import type { Order, OrderStatus } from "../../api/types";

export interface StatusInfo {
  label: string;
  /** Tailwind colour of the status dot. */
  dot: string;
  next: OrderStatus | null;
  action: string | null;
}

export const ORDER_STATUSES: readonly OrderStatus[] = [
  "pending",
  "preparing",
  "delivering",
  "delivered",
  "canceled",
];

export const STATUS_INFO: Readonly<Record<OrderStatus, StatusInfo>> = {
  pending: { label: "Pendente", dot: "bg-slate-400", next: "preparing", action: "Preparar" },
  preparing: { label: "Em preparo", dot: "bg-orange-500", next: "delivering", action: "Entregar" },
  delivering: { label: "Em entrega", dot: "bg-orange-500", next: "delivered", action: "Finalizar" },
  delivered: { label: "Entregue", dot: "bg-emerald-500", next: null, action: null },
  canceled: { label: "Cancelado", dot: "bg-red-500", next: null, action: null },
};

export function statusInfo(status: string): StatusInfo {
  return (
    (STATUS_INFO as Record<string, StatusInfo>)[status] ?? {
      label: status,
      dot: "bg-slate-300",
      next: null,
      action: null,
    }
  );
}

export function isInProgress(status: string): boolean {
  return status === "pending" || status === "preparing" || status === "delivering";
}

export const CANCEL_REASONS: Readonly<Record<string, string>> = {
  customer_unavailable: "Cliente não atendeu",
  other: "Outro",
};

export function cancelReasonLabel(code: string): string {
  return CANCEL_REASONS[code] ?? code;
}

export const PAYMENT_LABELS: Readonly<Record<string, string>> = {
  PIX: "Pix",
  CASH: "Dinheiro",
  CREDIT_CARD: "Cartão de crédito",
  DEBIT_CARD: "Cartão de débito",
  FOOD_CARD: "Cartão alimentação",
};

/** The order's own label, then the table, then the raw code, then the place's fallback. */
export function paymentLabel(
  order: Pick<Order, "paymentMethodLabel" | "paymentMethodCode">,
  fallback: string,
): string {
  const own = order.paymentMethodLabel.trim();
  if (own) return own;
  const code = order.paymentMethodCode.trim();
  if (!code) return fallback;
  return PAYMENT_LABELS[code] ?? code;
}

export type StatusFilter = "in_progress" | "all" | OrderStatus;

export function matchesFilter(order: Order, filter: StatusFilter): boolean {
  if (filter === "all") return true;
  if (filter === "in_progress") return isInProgress(order.status);
  return order.status === filter;
}

/** Typed confirmation of a cancellation: the number, or the code ignoring case. */
export function confirmationMatches(order: Pick<Order, "number" | "code">, typed: string): boolean {
  const text = typed.trim();
  if (!text) return false;
  if (text === String(order.number)) return true;
  const code = order.code.trim();
  return code !== "" && text.toLowerCase() === code.toLowerCase();
}
