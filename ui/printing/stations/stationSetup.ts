// What a print needs to know about the kitchen stations, read at the opening of a print on a
// computer that has them: the stations and the category of each dish of the menu.

import { listDishes } from "../../api/dishes";
import type { DishCategories } from "./routing";
import { loadStations, type Station } from "./stations";

export interface StationSetup {
  stations: Station[];
  categories: DishCategories;
}

/** A dish's category changes rarely; a busy night must not list the menu for every order. */
const CATEGORIES_FRESH_MS = 60_000;
let cached: { restaurantId: string; at: number; categories: Promise<DishCategories> } | null = null;

/** The menu's categories by dish id; an empty map when they cannot be read (all to the first station). */
export function loadDishCategories(restaurantId: string | null, now = Date.now()): Promise<DishCategories> {
  if (!restaurantId) return Promise.resolve(new Map());
  if (cached && cached.restaurantId === restaurantId && now - cached.at < CATEGORIES_FRESH_MS)
    return cached.categories;
  const categories = listDishes(restaurantId).then(
    (dishes) => new Map(dishes.map((dish) => [dish.id, dish.category])),
    (error: unknown) => {
      console.warn("[print] failed to read the menu's categories:", error);
      cached = null;
      return new Map<string, string>();
    },
  );
  cached = { restaurantId, at: now, categories };
  return categories;
}

export async function loadStationSetup(restaurantId: string | null): Promise<StationSetup> {
  const [stations, categories] = await Promise.all([loadStations(), loadDishCategories(restaurantId)]);
  return { stations, categories };
}
