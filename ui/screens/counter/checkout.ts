// From ticket to order: the customer's address line, the delivery fee, the minimum, the change and
// the checks that must pass before an order is launched.

import type { CreateOrderInput } from "../../api/orders";
import type { Customer, PaymentMethod, RestaurantProfile } from "../../api/types";
import { formatCents, parseMoney } from "../shared/money";
import type { TicketLine } from "./orderLines";

/** "Rua A, 10 - Apto 2, Centro - Recife/PE, CEP 50000-000", empty parts left out. */
export function addressLine(customer: Customer): string {
  const { street, number, complement, neighborhood, city, state, cep } = customer.address;
  const streetPart = [street, number]
    .map((part) => part.trim())
    .filter(Boolean)
    .join(", ");
  const withComplement = complement.trim() ? `${streetPart} - ${complement.trim()}` : streetPart;
  const place = [city.trim(), state.trim()].filter(Boolean).join("/");
  const area = [neighborhood.trim(), place].filter(Boolean).join(" - ");
  const postal = cep.trim() ? `CEP ${cep.trim()}` : "";
  return [withComplement, area, postal].filter(Boolean).join(", ");
}

function sameText(a: string | null | undefined, b: string): boolean {
  return (a ?? "").trim().toLowerCase() === b.trim().toLowerCase();
}

function wholeCents(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.round(value) : 0;
}

/** Delivery fee in cents; null when the customer's neighbourhood is not served. */
// The profile is kept as the backend sent it: any of its delivery fields may be missing, and an entry
// of the neighbourhood list may lack its name or city.
export function deliveryFeeCents(
  profile: RestaurantProfile | null,
  customer: Customer | null,
): number | null {
  if (!profile) return 0;
  if (profile.delivery_fee_mode !== "zone") return wholeCents(profile.fixed_delivery_fee_cents);
  const neighborhood = customer?.address.neighborhood.trim() ?? "";
  if (!neighborhood) return null;
  const city = customer?.address.city.trim() ?? "";
  const zone = (profile.delivery_neighborhoods ?? []).find(
    (entry) =>
      entry != null &&
      sameText(entry.neighborhood_name, neighborhood) &&
      (!city || sameText(entry.city, city)),
  );
  return zone ? wholeCents(zone.fee_cents) : null;
}

export function minimumOrderCents(profile: RestaurantProfile | null): number {
  return profile ? wholeCents(profile.min_order_cents) : 0;
}

/** An empty ticket is never "below the minimum": the empty-ticket check speaks first. Both in cents. */
export function belowMinimum(subtotalCents: number, minimumCents: number): boolean {
  return minimumCents > 0 && subtotalCents > 0 && subtotalCents < minimumCents;
}

/** Whether the summary shows the items and delivery rows. */
export function showsDeliveryRows(profile: RestaurantProfile | null): boolean {
  if (!profile) return false;
  return (
    typeof profile.fixed_delivery_fee_cents === "number" ||
    profile.delivery_fee_mode === "zone" ||
    (profile.min_order_cents ?? 0) > 0
  );
}

export function activePayments(profile: RestaurantProfile | null): PaymentMethod[] {
  return (profile?.payments ?? []).filter((method) => method.is_active);
}

/** Change typed by the operator ("50,5") in cents: null when blank, NaN when unreadable or negative. */
export function parseChange(text: string): number | null {
  return parseMoney(text);
}

// The order input carries the change in reais; the request turns it into cents.
function changeReais(text: string): number | null {
  const cents = parseChange(text);
  return cents === null ? null : cents / 100;
}

export interface LaunchState {
  customer: Customer | null;
  lines: TicketLine[];
  subtotalCents: number;
  minimumCents: number;
  zoneMode: boolean;
  feeCents: number | null;
  paymentCode: string;
  changeText: string;
}

/** The first check that fails, as the message the operator sees; null when the order can go. */
export function launchProblem(state: LaunchState): string | null {
  if (!state.customer) return "Selecione o cliente.";
  if (state.lines.length === 0) return "Adicione pelo menos um item à comanda.";
  if (belowMinimum(state.subtotalCents, state.minimumCents))
    return `Pedido mínimo de ${formatCents(state.minimumCents)}. Adicione mais itens.`;
  if (state.zoneMode && state.feeCents === null)
    return "O bairro do cliente está fora da área de entrega configurada.";
  if (!state.paymentCode) return "Selecione a forma de pagamento.";
  if (state.paymentCode === "CASH" && Number.isNaN(parseChange(state.changeText) ?? 0))
    return "Informe um valor de troco válido.";
  return null;
}

/** The order as the backend receives it: trimmed texts, choices as ids, add-ons actually taken. */
export function orderInput(
  customer: Customer,
  lines: TicketLine[],
  paymentCode: string,
  changeText: string,
): CreateOrderInput {
  return {
    customerName: customer.name.trim(),
    customerPhone: customer.whatsapp,
    customerAddress: addressLine(customer),
    customerNeighborhood: customer.address.neighborhood,
    customerCity: customer.address.city,
    paymentMethodCode: paymentCode,
    changeCents: paymentCode === "CASH" ? changeReais(changeText) : null,
    items: lines.map((line) => ({
      dishId: line.dishId,
      quantity: line.quantity,
      note: line.note.trim(),
      choiceOptionIds: Object.values(line.choiceOptionIds),
      addons: Object.entries(line.addonQuantities)
        .filter(([, quantity]) => quantity > 0)
        .map(([optionId, quantity]) => ({ optionId, quantity })),
    })),
  };
}
