// Launching a counter order. A create whose answer was lost (time limit, dropped connection) may
// still have reached the backend: before the operator is offered a retry, the list is asked for
// it, so that the kitchen never gets the same order twice from one click.

import type { CreateOrderInput } from "../../api/orders";
import { ApiError } from "../../api/request";
import type { Order } from "../../api/types";

/** How far back a lost create is looked for. */
export const LOST_CREATE_WINDOW_MS = 10 * 60_000;
export const ACCEPT_FAILED_TITLE = "Pedido lançado, mas não foi para Em preparo.";
export const UNCONFIRMED_LAUNCH =
  "Não foi possível confirmar se o pedido foi lançado. Confira o quadro de pedidos antes de lançar de novo.";

export function alreadyLaunchedMessage(order: Order): string {
  return `Este pedido já foi lançado: #${order.number}`;
}

/** What the counter learns from a launch that did not fail. */
export interface CounterLaunch {
  order: Order;
  /** The create's answer was lost, but the order was found on the list. */
  alreadyLaunched: boolean;
  /** The order exists, but automatic acceptance could not move it to "Em preparo". */
  acceptFailure: string | null;
}

/** No answer arrived at all: the backend may or may not have created the order. */
export function answerLost(error: unknown): boolean {
  return error instanceof ApiError && error.status === null;
}

const digits = (text: string) => text.replace(/\D/g, "");
const cents = (reais: number) => Math.round(reais * 100);

function lineKey(dishId: string, quantity: number, note: string, choices: number, addonUnits: number) {
  return [dishId, quantity, note.trim(), choices, addonUnits].join("|");
}

function sortedLines(keys: string[]): string {
  return [...keys].sort().join("\n");
}

/** The same customer, the same lines and the same total as the order that was sent. */
export function sameOrder(order: Order, input: CreateOrderInput, totalCents: number): boolean {
  if (order.status === "canceled") return false;
  if (digits(order.customerPhone) !== digits(input.customerPhone)) return false;
  if (order.customer.trim() !== input.customerName.trim()) return false;
  if (cents(order.total) !== totalCents) return false;
  const sent = input.items.map((item) =>
    lineKey(
      item.dishId,
      item.quantity,
      item.note,
      item.choiceOptionIds.length,
      item.addons.reduce((sum, addon) => sum + addon.quantity, 0),
    ),
  );
  const found = order.items.map((item) =>
    lineKey(
      item.dishId,
      item.quantity,
      item.note,
      item.choices.length,
      item.addons.reduce((sum, addon) => sum + addon.quantity, 0),
    ),
  );
  return sortedLines(sent) === sortedLines(found);
}

export interface LostCreateSearch {
  input: CreateOrderInput;
  totalCents: number;
  /** Orders on the board before the create was sent: none of them can be the new one. */
  knownIds: ReadonlySet<string>;
  sentAt: number;
}

/** The newest order that the lost create may have made, or null. */
export function findLaunched(list: readonly Order[], search: LostCreateSearch): Order | null {
  const since = search.sentAt - LOST_CREATE_WINDOW_MS;
  const candidates = list.filter((order) => {
    if (search.knownIds.has(order.id)) return false;
    const at = Date.parse(order.releasedAt);
    if (Number.isFinite(at) && at < since) return false;
    return sameOrder(order, search.input, search.totalCents);
  });
  candidates.sort((a, b) => b.releasedAt.localeCompare(a.releasedAt) || b.number - a.number);
  return candidates[0] ?? null;
}

export interface LaunchRequests {
  create(): Promise<Order>;
  list(): Promise<readonly Order[]>;
}

/**
 * Creates the order; when its answer was lost, looks for it on the list. Throws the create's own
 * failure when the order is not there (a retry is safe), and asks the operator to check the board
 * when the list cannot be read either.
 */
export async function createOrFind(
  requests: LaunchRequests,
  search: LostCreateSearch,
): Promise<{ order: Order; alreadyLaunched: boolean }> {
  try {
    return { order: await requests.create(), alreadyLaunched: false };
  } catch (error) {
    if (!answerLost(error)) throw error;
    let list: readonly Order[];
    try {
      list = await requests.list();
    } catch {
      throw new ApiError(UNCONFIRMED_LAUNCH, null);
    }
    const found = findLaunched(list, search);
    if (!found) throw error;
    return { order: found, alreadyLaunched: true };
  }
}
