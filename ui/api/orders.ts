import {
  asList,
  asRecord,
  bySortOrder,
  idOf,
  numberOf,
  optionalId,
  reaisOf,
  textOf,
  trimmedText,
  type JsonRecord,
} from "./json";
import { toCents } from "./money";
import { restaurantPath } from "./paths";
import { ApiError, apiRequestText, parseBody, requestRecord } from "./request";
import type { Order, OrderItem, OrderItemAddon, OrderItemChoice, OrderStatus } from "./types";

function mapChoice(raw: JsonRecord): OrderItemChoice {
  return {
    id: idOf(raw.id),
    groupTitle: textOf(raw.group_title),
    optionName: textOf(raw.option_name),
    amount: numberOf(raw.amount),
    unit: textOf(raw.unit),
    additionalPrice: reaisOf(raw.additional_price_cents),
  };
}

function mapAddon(raw: JsonRecord): OrderItemAddon {
  return { ...mapChoice(raw), quantity: numberOf(raw.quantity) };
}

export function mapOrderItem(value: unknown): OrderItem {
  const raw = asRecord(value);
  return {
    id: idOf(raw.id),
    dishId: idOf(raw.dish_id),
    name: textOf(raw.dish_name),
    quantity: numberOf(raw.quantity),
    unitPrice: reaisOf(raw.unit_price_cents),
    note: textOf(raw.note),
    lineTotal: reaisOf(raw.line_total_cents),
    choices: bySortOrder(raw.choices).map(mapChoice),
    addons: bySortOrder(raw.addons).map(mapAddon),
  };
}

// The record each mapped order came from, told apart by `versionOf`.
const versions = new WeakMap<Order, string>();

/**
 * What tells one state of an order record from another: its update time, plus the rider's and the
 * restaurant's names it carries from their own records (renaming a rider leaves the order's update
 * time as it was). Null without an update time: such a record is always mapped afresh.
 */
function versionOf(raw: JsonRecord, motoboy: JsonRecord): string | null {
  const updated = textOf(raw.updated_at);
  if (updated === "") return null;
  return [updated, textOf(motoboy.name), textOf(motoboy.phone), textOf(raw.restaurant_trade_name)].join(
    "\u0000",
  );
}

export function mapOrder(value: unknown): Order {
  const raw = asRecord(value);
  const motoboy = asRecord(raw.motoboy);
  const order = mapFields(raw, motoboy);
  const version = versionOf(raw, motoboy);
  if (version !== null) versions.set(order, version);
  return order;
}

function mapFields(raw: JsonRecord, motoboy: JsonRecord): Order {
  const daily = numberOf(raw.daily_number);
  const change = raw.change_cents;
  return {
    id: idOf(raw.id),
    number: daily > 0 ? daily : numberOf(raw.number),
    code: trimmedText(raw.code),
    releasedAt: textOf(raw.created_at),
    status: textOf(raw.status) as OrderStatus,
    items: bySortOrder(raw.items).map(mapOrderItem),
    total: reaisOf(raw.total_cents),
    deliveryFee: reaisOf(raw.delivery_fee_cents),
    restaurantTradeName: trimmedText(raw.restaurant_trade_name),
    customer: textOf(raw.customer_name),
    customerPhone: textOf(raw.customer_phone),
    customerAddress: textOf(raw.customer_address),
    paymentMethodCode: textOf(raw.payment_method_code),
    paymentMethodLabel: trimmedText(raw.payment_method_label),
    changeCents: typeof change === "number" && Number.isFinite(change) ? change / 100 : null,
    cancelReason: trimmedText(raw.cancel_reason),
    cancelNote: trimmedText(raw.cancel_note),
    motoboyId: optionalId(motoboy.id) ?? optionalId(raw.motoboy_id),
    motoboyName: trimmedText(motoboy.name),
    motoboyPhone: trimmedText(motoboy.phone),
  };
}

export function mapOrders(value: unknown): Order[] {
  return asList(value).map(mapOrder);
}

/**
 * Maps a list, handing back the earlier object of every order whose record did not change (same id,
 * same version), so that a poll re-maps and re-renders only what changed; when nothing changed at all,
 * the earlier list itself.
 */
export function mapOrdersReusing(value: unknown, earlier: readonly Order[]): readonly Order[] {
  const list = asList(value);
  if (earlier.length === 0) return list.map(mapOrder);
  const byId = new Map<string, Order>();
  for (const order of earlier) byId.set(order.id, order);
  let same = list.length === earlier.length;
  const mapped = list.map((entry, index) => {
    const raw = asRecord(entry);
    const before = byId.get(idOf(raw.id));
    const version = before && versions.get(before);
    const order =
      version !== undefined && version === versionOf(raw, asRecord(raw.motoboy)) ? before! : mapOrder(raw);
    if (same && order !== earlier[index]) same = false;
    return order;
  });
  return same ? earlier : mapped;
}

export interface ListOrdersOptions {
  /** Filters on the backend (the screens load them all). */
  status?: OrderStatus;
  /** The list the caller holds: its unchanged orders come back as they are (`mapOrdersReusing`). */
  reuse?: readonly Order[];
}

// The answer's text each list was mapped from: the same text again is the same list, unparsed.
const listTexts = new WeakMap<readonly Order[], string>();

/** Orders of a restaurant. */
export function listOrders(
  restaurantId: string,
  { status, reuse = [] }: ListOrdersOptions = {},
): Promise<readonly Order[]> {
  const query = status ? `?status=${encodeURIComponent(status)}` : "";
  const fallbackError = "Falha ao carregar os pedidos.";
  return apiRequestText(`${restaurantPath(restaurantId, "orders")}${query}`, { fallbackError }, (text) => {
    if (reuse.length > 0 && listTexts.get(reuse) === text) return reuse;
    const body = parseBody(text);
    if (!Array.isArray(body)) throw new ApiError(fallbackError, null, body);
    const list = mapOrdersReusing(body, reuse);
    listTexts.set(list, text);
    return list;
  });
}

/** Counter order as the order dialog composes it; money in reais. */
export interface CreateOrderInput {
  customerName: string;
  customerPhone: string;
  customerAddress: string;
  customerNeighborhood?: string | null;
  customerCity?: string | null;
  paymentMethodCode: string;
  /** Change asked for, in reais; only sent for cash payments. */
  changeCents?: number | null;
  items: CreateOrderItemInput[];
}

export interface CreateOrderItemInput {
  dishId: string;
  quantity: number;
  note: string;
  choiceOptionIds: string[];
  addons: { optionId: string; quantity: number }[];
}

export interface OrderBody {
  customer_name: string;
  customer_phone: string;
  customer_address: string;
  customer_neighborhood: string;
  customer_city: string;
  payment_method_code: string;
  change_cents: number | null;
  items: {
    dish_id: string;
    quantity: number;
    note: string;
    choice_option_ids: string[];
    addons: { option_id: string; quantity: number }[];
  }[];
}

export function buildOrderBody(input: CreateOrderInput): OrderBody {
  const change = input.changeCents;
  const withChange =
    input.paymentMethodCode === "CASH" && typeof change === "number" && Number.isFinite(change);
  return {
    customer_name: input.customerName,
    customer_phone: input.customerPhone,
    customer_address: input.customerAddress,
    customer_neighborhood: input.customerNeighborhood ?? "",
    customer_city: input.customerCity ?? "",
    payment_method_code: input.paymentMethodCode,
    change_cents: withChange ? toCents(change) : null,
    items: input.items.map((item) => ({
      dish_id: item.dishId,
      quantity: item.quantity,
      note: item.note,
      choice_option_ids: [...item.choiceOptionIds],
      addons: item.addons.map((addon) => ({ option_id: addon.optionId, quantity: addon.quantity })),
    })),
  };
}

export function createOrder(restaurantId: string, input: CreateOrderInput): Promise<Order> {
  return requestRecord(
    restaurantPath(restaurantId, "orders"),
    { method: "POST", body: buildOrderBody(input), fallbackError: "Falha ao criar o pedido." },
    mapOrder,
  );
}

/** Moves an order to `status`; the rider is sent only when given (dispatch). */
export function updateOrderStatus(
  restaurantId: string,
  orderId: string,
  status: OrderStatus,
  motoboyId?: string | null,
): Promise<Order> {
  const body: { status: OrderStatus; motoboy_id?: string } = { status };
  if (motoboyId) body.motoboy_id = motoboyId;
  return requestRecord(
    restaurantPath(restaurantId, "orders", orderId, "status"),
    { method: "POST", body, fallbackError: "Falha ao atualizar o status." },
    mapOrder,
  );
}

export interface CancelOrderInput {
  /** What the operator typed to confirm (order code or number). */
  confirmation: string;
  reason: string;
  note: string;
}

export function cancelOrder(
  restaurantId: string,
  orderId: string,
  { confirmation, reason, note }: CancelOrderInput,
): Promise<Order> {
  return requestRecord(
    restaurantPath(restaurantId, "orders", orderId, "cancel"),
    { method: "POST", body: { confirmation, reason, note }, fallbackError: "Falha ao cancelar o pedido." },
    mapOrder,
  );
}
