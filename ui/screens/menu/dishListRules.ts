import type { Dish } from "../../api/types";

export type FilterColumn = "id" | "name";
export type MenuFilter = "all" | "on" | "off";

export const FILTER_COLUMNS: readonly { id: FilterColumn; label: string }[] = [
  { id: "id", label: "ID" },
  { id: "name", label: "Nome" },
];

export const MENU_FILTERS: readonly { id: MenuFilter; label: string }[] = [
  { id: "all", label: "Todos" },
  { id: "on", label: "No cardápio" },
  { id: "off", label: "Fora do cardápio" },
];

export interface DishFilters {
  column: FilterColumn;
  text: string;
  /** A category id, or null for every category. */
  category: string | null;
  menu: MenuFilter;
}

const normalised = (text: string) => text.toLocaleLowerCase("pt-BR");

/** A dish with its filterable columns lower-cased once, not on every keystroke. */
export interface IndexedDish {
  dish: Dish;
  text: Readonly<Record<FilterColumn, string>>;
}

export function indexDishes(dishes: readonly Dish[]): IndexedDish[] {
  return dishes.map((dish) => ({ dish, text: { id: normalised(dish.id), name: normalised(dish.name) } }));
}

export function filterIndexed(index: readonly IndexedDish[], filters: DishFilters): Dish[] {
  const needle = normalised(filters.text.trim());
  const shown: Dish[] = [];
  for (const { dish, text } of index) {
    if (needle && !text[filters.column].includes(needle)) continue;
    if (filters.category && dish.category !== filters.category) continue;
    if (filters.menu === "on" && !dish.availability) continue;
    if (filters.menu === "off" && dish.availability) continue;
    shown.push(dish);
  }
  return shown;
}

export function filterDishes(dishes: readonly Dish[], filters: DishFilters): Dish[] {
  return filterIndexed(indexDishes(dishes), filters);
}

/** Gross margin with one decimal, "—" when there is no price to measure it against. */
export function grossMargin(price: number, cost: number): string {
  if (!(price > 0)) return "—";
  const value = ((price - cost) / price) * 100;
  return `${value.toLocaleString("pt-BR", { minimumFractionDigits: 1, maximumFractionDigits: 1 })}%`;
}

/** The "No Cardápio" switch of the list: on only for a published dish on the menu. */
export const onMenu = (dish: Dish) => dish.availability && dish.status === "published";

export function pageOf<T>(list: readonly T[], page: number, size: number) {
  const pages = Math.max(1, Math.ceil(list.length / size));
  const current = Math.min(Math.max(1, page), pages);
  return { current, pages, rows: list.slice((current - 1) * size, current * size) };
}
