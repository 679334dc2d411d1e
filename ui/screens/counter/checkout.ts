// From ticket to order: the customer's address line, the delivery fee, the minimum, the change and
// the checks that must pass before an order is launched.

import type { CreateOrderInput } from "../../api/orders";
import type { Customer, PaymentMethod, RestaurantProfile } from "../../api/types";
import { formatCurrency, fromCents } from "../../api/money";
import type { TicketLine } from "./ticket";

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

function sameText(a: string, b: string): boolean {
  return a.trim().toLowerCase() === b.trim().toLowerCase();
}

/** Delivery fee in reais; null when the customer's neighbourhood is not served. */
// The profile is kept as the backend sent it: any of its delivery fields may be missing.
export function deliveryFee(profile: RestaurantProfile | null, customer: Customer | null): number | null {
  if (!profile) return 0;
  if (profile.delivery_fee_mode !== "zone") return fromCents(profile.fixed_delivery_fee_cents ?? 0);
  const neighborhood = customer?.address.neighborhood.trim() ?? "";
  if (!neighborhood) return null;
  const city = customer?.address.city.trim() ?? "";
  const zone = (profile.delivery_neighborhoods ?? []).find(
    (entry) => sameText(entry.neighborhood_name, neighborhood) && (!city || sameText(entry.city, city)),
  );
  return zone ? fromCents(zone.fee_cents) : null;
}

export function minimumOrder(profile: RestaurantProfile | null): number {
  return profile ? fromCents(profile.min_order_cents ?? 0) : 0;
}

/** An empty ticket is never "below the minimum": the empty-ticket check speaks first. */
export function belowMinimum(subtotal: number, minimum: number): boolean {
  return minimum > 0 && subtotal > 0 && subtotal < minimum;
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

/** Change typed by the operator ("50,5"): a number ≥ 0, null when blank, NaN when unreadable. */
export function parseChange(text: string): number | null {
  if (!text.trim()) return null;
  const value = Number(text.trim().replace(",", "."));
  return Number.isFinite(value) && value >= 0 ? value : Number.NaN;
}

export interface LaunchState {
  customer: Customer | null;
  lines: TicketLine[];
  subtotal: number;
  minimum: number;
  zoneMode: boolean;
  fee: number | null;
  paymentCode: string;
  changeText: string;
}

/** The first check that fails, as the message the operator sees; null when the order can go. */
export function launchProblem(state: LaunchState): string | null {
  if (!state.customer) return "Selecione o cliente.";
  if (state.lines.length === 0) return "Adicione pelo menos um item à comanda.";
  if (belowMinimum(state.subtotal, state.minimum))
    return `Pedido mínimo de ${formatCurrency(state.minimum)}. Adicione mais itens.`;
  if (state.zoneMode && state.fee === null)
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
    changeCents: paymentCode === "CASH" ? parseChange(changeText) : null,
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
