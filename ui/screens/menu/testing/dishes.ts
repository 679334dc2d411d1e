import type { Dish } from "../../../api/types";

export function makeDish(id: string, extra: Partial<Dish> = {}): Dish {
  return {
    id,
    name: `Prato ${id}`,
    category: "hamburger",
    price: 30,
    cost: 12,
    availability: true,
    status: "published",
    unavailableUntil: null,
    imageMediaId: null,
    imageUrl: null,
    ingredients: [],
    choiceGroups: [],
    addonGroups: [],
    ...extra,
  };
}
