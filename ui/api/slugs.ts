import { asRecord, boolOf, textOf } from "./json";
import { requestRecord } from "./request";
import type { SlugAvailability } from "./types";

export function mapSlugAvailability(value: unknown): SlugAvailability {
  const raw = asRecord(value);
  const answer: SlugAvailability = { available: boolOf(raw.available, false) };
  if (typeof raw.reason === "string") answer.reason = raw.reason;
  if (typeof raw.message === "string") answer.message = textOf(raw.message);
  return answer;
}

/** Whether a store link is free; the restaurant's own id lets its current slug count as free. */
export function checkSlugAvailability(slug: string, restaurantId?: string | null): Promise<SlugAvailability> {
  const params = new URLSearchParams({ slug });
  if (restaurantId) params.set("restaurant_id", restaurantId);
  return requestRecord(
    `/v1/discover/slugs/available?${params.toString()}`,
    { fallbackError: "Falha ao verificar disponibilidade do link." },
    mapSlugAvailability,
  );
}
