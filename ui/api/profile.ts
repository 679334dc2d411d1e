import { restaurantPath } from "./paths";
import { requestRecord } from "./request";
import type {
  BusinessHour,
  DeliveryFeeMode,
  DeliveryNeighborhood,
  PendingImage,
  PostalAddress,
  RestaurantProfile,
  SegmentPeriods,
} from "./types";

// Profiles are used as the backend sends them; every change answers with the whole updated profile.
const asProfile = (raw: Record<string, unknown>) => raw as unknown as RestaurantProfile;

function putProfile(restaurantId: string, segments: string[], body: unknown, fallbackError: string) {
  return requestRecord(
    restaurantPath(restaurantId, "profile", ...segments),
    { method: "PUT", body, fallbackError },
    asProfile,
  );
}

const SAVE_FAILED = "Falha ao salvar as informações da loja.";

export function getRestaurantProfile(restaurantId: string): Promise<RestaurantProfile> {
  return requestRecord(
    restaurantPath(restaurantId, "profile"),
    { fallbackError: "Falha ao carregar os dados da loja." },
    asProfile,
  );
}

export const getProfile = getRestaurantProfile;

export function updateProfileAbout(
  restaurantId: string,
  about: { trade_name: string; about: string },
): Promise<RestaurantProfile> {
  return putProfile(
    restaurantId,
    ["about"],
    { trade_name: about.trade_name, about: about.about },
    SAVE_FAILED,
  );
}

/** Attaches a freshly uploaded logo. */
export function updateProfileLogo(restaurantId: string, logo: PendingImage): Promise<RestaurantProfile> {
  return putProfile(restaurantId, [], { new_logo: logo }, "Falha ao salvar a foto da loja.");
}

export function clearProfileLogo(restaurantId: string): Promise<RestaurantProfile> {
  return putProfile(restaurantId, [], { clear_logo: true }, "Falha ao salvar a foto da loja.");
}

export function updateProfileSlug(restaurantId: string, slug: string): Promise<RestaurantProfile> {
  return putProfile(restaurantId, ["slug"], { slug }, "Falha ao salvar o link da loja.");
}

/** The location screen sends `complement` as null. */
export type LocationBody = Omit<PostalAddress, "complement"> & { complement: string | null };

export function updateProfileLocation(
  restaurantId: string,
  location: LocationBody,
): Promise<RestaurantProfile> {
  const body: LocationBody = {
    cep: location.cep,
    street: location.street,
    number: location.number,
    complement: location.complement,
    neighborhood: location.neighborhood,
    city: location.city,
    state: location.state,
    country: location.country,
  };
  return putProfile(restaurantId, ["location"], body, SAVE_FAILED);
}

export function updateProfilePayments(
  restaurantId: string,
  codes: string[],
  pixKey: string | null | undefined,
): Promise<RestaurantProfile> {
  return putProfile(restaurantId, ["payments"], { codes, pix_key: pixKey ?? "" }, SAVE_FAILED);
}

export function updateProfileSegments(
  restaurantId: string,
  codes: string[],
  periods: SegmentPeriods[],
): Promise<RestaurantProfile> {
  return putProfile(restaurantId, ["segments"], { codes, periods }, SAVE_FAILED);
}

export function updateBusinessHours(restaurantId: string, hours: BusinessHour[]): Promise<RestaurantProfile> {
  const business_hours = hours.map(({ day_of_week, opens_at, closes_at }) => ({
    day_of_week,
    opens_at,
    closes_at,
  }));
  return putProfile(restaurantId, ["business-hours"], { business_hours }, SAVE_FAILED);
}

export interface DeliveryRulesBody {
  /** Whole metres, or null for the storefront's default radius. */
  delivery_radius_meters: number | null;
  min_order_cents: number;
  delivery_fee_mode: DeliveryFeeMode;
  fixed_delivery_fee_cents: number;
  estimated_delivery_time: string;
}

export function updateDeliveryRules(
  restaurantId: string,
  rules: DeliveryRulesBody,
): Promise<RestaurantProfile> {
  const body: DeliveryRulesBody = {
    delivery_radius_meters: rules.delivery_radius_meters,
    min_order_cents: rules.min_order_cents,
    delivery_fee_mode: rules.delivery_fee_mode,
    fixed_delivery_fee_cents: rules.fixed_delivery_fee_cents,
    estimated_delivery_time: rules.estimated_delivery_time,
  };
  return putProfile(restaurantId, ["delivery"], body, "Falha ao salvar as configurações de entrega.");
}

export function updateDeliveryNeighborhoods(
  restaurantId: string,
  neighborhoods: DeliveryNeighborhood[],
): Promise<RestaurantProfile> {
  const list = neighborhoods.map(({ neighborhood_name, city, state, fee_cents }) => ({
    neighborhood_name,
    city,
    state,
    fee_cents,
  }));
  return putProfile(
    restaurantId,
    ["delivery", "neighborhoods"],
    { neighborhoods: list },
    "Falha ao salvar os bairros de entrega.",
  );
}
