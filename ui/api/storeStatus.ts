import { restaurantPath } from "./paths";
import { requestRecord } from "./request";
import type { RestaurantProfile, StoreStatusCode } from "./types";

const asProfile = (raw: Record<string, unknown>) => raw as unknown as RestaurantProfile;

/** Opens ("ACTIVE") or closes ("PAUSED") the store; answers with the updated profile. */
export function setStoreStatus(
  restaurantId: string,
  status: StoreStatusCode,
  reason: string,
): Promise<RestaurantProfile> {
  return requestRecord(
    restaurantPath(restaurantId, "status"),
    {
      method: "POST",
      body: { status_code: status, reason },
      fallbackError: "Falha ao atualizar o status da loja.",
    },
    asProfile,
  );
}

/** Asks the backend to re-evaluate the store against its opening hours; answers with the profile. */
export function syncStoreStatus(restaurantId: string): Promise<RestaurantProfile> {
  return requestRecord(
    restaurantPath(restaurantId, "status", "sync"),
    { method: "POST", fallbackError: "Falha ao sincronizar o status da loja." },
    asProfile,
  );
}
