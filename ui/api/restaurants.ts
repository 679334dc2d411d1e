import { asRecord, idOf, textOf } from "./json";
import { requestList, requestRecord } from "./request";
import type { RestaurantSummary } from "./types";

export { checkSlugAvailability } from "./slugs";

function toSummary(value: unknown): RestaurantSummary {
  const raw = asRecord(value);
  return {
    ...raw,
    id: idOf(raw.id),
    owner_id: idOf(raw.owner_id),
    trade_name: textOf(raw.trade_name),
    email: textOf(raw.email),
  };
}

/** Restaurants of the signed-in owner. */
export function listMyRestaurants(): Promise<RestaurantSummary[]> {
  return requestList(
    "/v1/me/restaurants",
    { fallbackError: "Falha ao carregar os restaurantes." },
    toSummary,
  );
}

export interface CreateRestaurantInput {
  ownerId: string;
  tradeName: string;
  email: string;
  phone?: string;
  legalName?: string;
  cnpj?: string;
}

/** Creates a restaurant for an existing owner; resolves to the new restaurant's id. */
export function createRestaurant(input: CreateRestaurantInput): Promise<{ id: string }> {
  return requestRecord(
    "/v1/restaurants",
    {
      method: "POST",
      body: {
        owner_id: input.ownerId,
        trade_name: input.tradeName,
        email: input.email,
        phone: input.phone ?? "",
        legal_name: input.legalName ?? "",
        cnpj: input.cnpj ?? "",
      },
      fallbackError: "Falha ao cadastrar o restaurante.",
    },
    (raw) => ({ ...raw, id: idOf(raw.id) }),
  );
}
export { getRestaurantProfile } from "./profile";
export { syncStoreStatus } from "./storeStatus";
