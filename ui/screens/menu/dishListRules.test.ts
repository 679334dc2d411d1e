import { describe, expect, it } from "vitest";
import { filterDishes, grossMargin, pageOf, type DishFilters } from "./dishListRules";
import { makeDish } from "./testing/dishes";

const dishes = [
  makeDish("abc12345", { name: "X-Burguer", category: "hamburger", availability: true }),
  makeDish("def67890", { name: "Açaí 500 ml", category: "acai", availability: false }),
  makeDish("aaa00001", { name: "Combo Família", category: "combo", availability: true }),
];
const all: DishFilters = { column: "name", text: "", category: null, menu: "all" };
const ids = (filters: Partial<DishFilters>) =>
  filterDishes(dishes, { ...all, ...filters }).map((dish) => dish.id);

describe("dish list filters", () => {
  it.each([
    ["names, ignoring case", { text: "  burg " }, ["abc12345"]],
    ["ids on the id column", { column: "id" as const, text: "def" }, ["def67890"]],
    ["not ids on the name column", { text: "def" }, []],
    ["one category", { category: "combo" }, ["aaa00001"]],
    ["dishes on the menu", { menu: "on" as const }, ["abc12345", "aaa00001"]],
    ["dishes off the menu", { menu: "off" as const }, ["def67890"]],
  ])("keep %s", (_label, filters, expected) => {
    expect(ids(filters)).toEqual(expected);
  });
});

describe("gross margin", () => {
  it.each([
    [30, 12, "60,0%"],
    [3, 2, "33,3%"],
    [10, 15, "-50,0%"],
    [0, 5, "—"],
    [-1, 0, "—"],
  ])("price %d, cost %d → %s", (price, cost, expected) => {
    expect(grossMargin(price, cost)).toBe(expected);
  });
});

describe("pages", () => {
  it("keeps the page inside the list when it shrinks", () => {
    const list = Array.from({ length: 12 }, (_, index) => index);
    expect(pageOf(list, 2, 10)).toEqual({ current: 2, pages: 2, rows: [10, 11] });
    expect(pageOf(list.slice(0, 5), 2, 10)).toEqual({ current: 1, pages: 1, rows: [0, 1, 2, 3, 4] });
    expect(pageOf([], 1, 10)).toEqual({ current: 1, pages: 1, rows: [] });
  });
});
