import { describe, expect, it } from "vitest";
import type { AddonGroup } from "../../api/types";
import { groupRule, optionCeiling, shortfall } from "./addonRules";
import { burger } from "./testing/fixtures";

/** A group "Molhos" of options a, b, c with the given own maxima. */
function sauces(minSelect: number, maxSelect: number, maxima = [2, 2, 2]): AddonGroup {
  const [model] = burger.addonGroups[0].options;
  return {
    ...burger.addonGroups[0],
    id: "g-sauces",
    title: " Molhos ",
    minSelect,
    maxSelect,
    options: maxima.map((max, at) => ({ ...model, id: "abc"[at], name: "abc"[at], maxSelect: max })),
  };
}

describe("how far an option's stepper goes", () => {
  it.each([
    ["its own maximum while the group has room", sauces(0, 6), {}, "a", 2],
    ["no further than the group's room", sauces(0, 3), { b: 2 }, "a", 1],
    ["nowhere once the group is full", sauces(0, 3), { b: 2, c: 1 }, "a", 0],
    ["back down only, in a group already over its maximum", sauces(0, 2), { a: 2, b: 2 }, "a", 0],
    ["a fractional group maximum counts whole items", sauces(0, 2.9), { b: 1 }, "a", 1],
    ["an unreadable maximum gives nothing", sauces(0, Number.NaN), {}, "a", 0],
    ["an option the group does not hold gives nothing", sauces(0, 6), {}, "z", 0],
  ])("%s", (_case, group, taken: Record<string, number>, option, ceiling) => {
    expect(optionCeiling(group, option, taken)).toBe(ceiling);
  });
});

describe("the group's rule beside its title", () => {
  // The three options allow 6 items together.
  it.each([
    [0, 6, ""],
    [0, 3, "Até 3 itens"],
    [0, 1, "Até 1 item"],
    [1, 6, "Escolha pelo menos 1 item"],
    [2, 2, "Escolha 2 itens"],
    [1, 4, "Escolha de 1 a 4 itens"],
  ])("minimum %i, maximum %i: %j", (min, max, rule) => {
    expect(groupRule(sauces(min, max))).toBe(rule);
  });
});

describe("a composition below a group's minimum", () => {
  const cheeses = { ...sauces(2, 4), id: "g-cheese", title: "Queijos", options: [] };
  it.each([
    ["nothing missing", [sauces(1, 4)], { a: 1 }, null],
    ["a group without minimum is never missing", [sauces(0, 4)], {}, null],
    ["names the group with its trimmed title", [sauces(1, 4)], {}, 'Escolha pelo menos 1 item em "Molhos".'],
    [
      "names every group short of items, in menu order",
      [sauces(3, 6), cheeses],
      { a: 2 },
      'Escolha pelo menos 3 itens em "Molhos".\nEscolha pelo menos 2 itens em "Queijos".',
    ],
  ])("%s", (_case, groups, taken: Record<string, number>, message) => {
    expect(shortfall(groups, taken)).toBe(message);
  });
});
