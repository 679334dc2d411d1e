import type { DeliveryNeighborhood } from "../../api/types";

export const RADIUS_INVALID = "Informe um raio de entrega válido em km.";

/** Kilometres as typed (comma or point) to whole metres; empty means the storefront's default. */
export function radiusMeters(text: string): { meters: number | null } | { error: string } {
  const trimmed = text.trim().replace(",", ".");
  if (trimmed === "") return { meters: null };
  const km = /^\d*\.?\d+$|^\d+\.$/.test(trimmed) ? Number(trimmed) : Number.NaN;
  if (!Number.isFinite(km) || km <= 0) return { error: RADIUS_INVALID };
  return { meters: Math.round(km * 1000) };
}

export function radiusText(meters: number | null | undefined): string {
  if (typeof meters !== "number" || !Number.isFinite(meters)) return "";
  return String(meters / 1000).replace(".", ",");
}

/** Trimmed, non-empty, first spelling kept; anything that is not text is left out. */
export function uniqueNames(names: readonly unknown[]): string[] {
  const seen = new Set<string>();
  const result: string[] = [];
  for (const name of names) {
    if (typeof name !== "string") continue;
    const trimmed = name.trim();
    if (trimmed === "" || seen.has(trimmed)) continue;
    seen.add(trimmed);
    result.push(trimmed);
  }
  return result;
}

/** The neighbourhoods to send: fees only count in zone mode. */
export function neighborhoodsToSave(
  names: string[],
  fees: Record<string, number>,
  zoneMode: boolean,
  place: { city: string; state: string },
): DeliveryNeighborhood[] {
  return uniqueNames(names).map((name) => ({
    neighborhood_name: name,
    city: place.city,
    state: place.state,
    fee_cents: zoneMode ? (fees[name] ?? 0) : 0,
  }));
}

export const NEIGHBORHOODS_NEED_PLACE =
  "Cadastre a cidade e o estado na aba Localização antes de configurar bairros.";
export const NEGATIVE_ZONE_FEE = "Taxas de zona devem ser zero ou positivas.";
export const DELIVERY_TIME_TOO_LONG = "Tempo de entrega deve ter no máximo 40 caracteres.";
export const MAX_DELIVERY_TIME = 40;

export interface DeliveryForm {
  radius: string;
  minOrderCents: number;
  zoneMode: boolean;
  fixedFeeCents: number;
  deliveryTime: string;
  names: string[];
  fees: Record<string, number>;
}

interface DeliveryProfile {
  delivery_radius_meters: number | null;
  min_order_cents: number;
  delivery_fee_mode: string;
  fixed_delivery_fee_cents: number;
  estimated_delivery_time: string;
  delivery_neighborhoods: DeliveryNeighborhood[];
}

/**
 * The saved neighbourhoods that can be shown: the list comes as the backend sent it, and an entry
 * without a name (or not an object at all) must not take the tab down.
 */
export function namedNeighborhoods(list: unknown): Array<{ name: string; feeCents: number }> {
  if (!Array.isArray(list)) return [];
  return list.flatMap((entry: unknown) => {
    if (typeof entry !== "object" || entry === null) return [];
    const { neighborhood_name: name, fee_cents: fee } = entry as Partial<Record<string, unknown>>;
    if (typeof name !== "string" || name.trim() === "") return [];
    return [
      { name: name.trim(), feeCents: typeof fee === "number" && Number.isFinite(fee) ? Math.round(fee) : 0 },
    ];
  });
}

/** How many saved neighbourhood fees a save in fixed mode would set to zero. */
export function zoneFeesCleared(
  form: DeliveryForm,
  profile: Pick<DeliveryProfile, "delivery_neighborhoods">,
): number {
  if (form.zoneMode) return 0;
  const kept = new Set(uniqueNames(form.names));
  return namedNeighborhoods(profile.delivery_neighborhoods).filter(
    (entry) => entry.feeCents !== 0 && kept.has(entry.name),
  ).length;
}

export function deliveryFormFromProfile(profile: DeliveryProfile): DeliveryForm {
  const saved = namedNeighborhoods(profile.delivery_neighborhoods);
  return {
    radius: radiusText(profile.delivery_radius_meters),
    minOrderCents: profile.min_order_cents ?? 0,
    zoneMode: profile.delivery_fee_mode === "zone",
    fixedFeeCents: profile.fixed_delivery_fee_cents ?? 0,
    deliveryTime: (profile.estimated_delivery_time ?? "").trim(),
    names: uniqueNames(saved.map((entry) => entry.name)),
    fees: Object.fromEntries(saved.map((entry) => [entry.name, entry.feeCents])),
  };
}

/** Selection changes keep the fee of every neighbourhood that stays; new ones start at 0. */
export function selectNeighborhoods(form: DeliveryForm, names: string[]): DeliveryForm {
  const kept = uniqueNames(names);
  return { ...form, names: kept, fees: Object.fromEntries(kept.map((name) => [name, form.fees[name] ?? 0])) };
}

/** The first reason the form cannot be saved, checked in the order the operator reads them. */
export function deliveryProblem(form: DeliveryForm, place: { city: string; state: string }): string | null {
  const radius = radiusMeters(form.radius);
  if ("error" in radius) return radius.error;
  if (uniqueNames(form.names).length > 0 && (place.city.trim() === "" || place.state.trim() === ""))
    return NEIGHBORHOODS_NEED_PLACE;
  if (form.zoneMode && form.names.some((name) => (form.fees[name] ?? 0) < 0)) return NEGATIVE_ZONE_FEE;
  if (form.deliveryTime.trim().length > MAX_DELIVERY_TIME) return DELIVERY_TIME_TOO_LONG;
  return null;
}
