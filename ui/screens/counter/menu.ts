// The menu side of the counter: the offered dishes, the category chips and the search.

import type { Dish } from "../../api/types";
import { DISH_CATEGORIES, type DishCategory } from "../shared/categories";
import { isDishOffered } from "./orderLines";

export const ALL = "all";

export function categoryLabel(id: string): string {
  return DISH_CATEGORIES.find((category) => category.id === id)?.label ?? id;
}

export function offeredDishes(dishes: Dish[], now: Date = new Date()): Dish[] {
  return dishes.filter((dish) => isDishOffered(dish, now));
}

/** The categories, in menu order, that have at least one offered dish. */
export function categoryChips(offered: Dish[]): DishCategory[] {
  return DISH_CATEGORIES.filter((category) => offered.some((dish) => dish.category === category.id));
}

/** Dishes whose name or category label holds the search, in the chosen category. */
export function filterDishes(offered: Dish[], search: string, category: string): Dish[] {
  const needle = search.trim().toLowerCase();
  return offered.filter(
    (dish) =>
      (category === ALL || dish.category === category) &&
      (!needle ||
        dish.name.toLowerCase().includes(needle) ||
        categoryLabel(dish.category).toLowerCase().includes(needle)),
  );
}
