import { describe, expect, it } from "vitest";
import { burger, soda } from "./testing/fixtures";
import {
  addonMax,
  isDishOffered,
  lineSignature,
  linePriceCents,
  lineSummary,
  mergeLine,
  needsComposer,
  preselectedChoices,
  subtotalCents,
  type TicketLine,
} from "./orderLines";

function line(changes: Partial<TicketLine> = {}): TicketLine {
  return {
    key: crypto.randomUUID(),
    dishId: soda.id,
    quantity: 1,
    note: "",
    choiceOptionIds: {},
    addonQuantities: {},
    ...changes,
  };
}

describe("merging lines by their composition", () => {
  it.each([
    ["the same simple dish twice", [line(), line()], [2]],
    ["a different note", [line(), line({ note: "sem gelo" })], [1, 1]],
    [
      "a note differing only in case and spaces",
      [line({ note: "Sem Gelo" }), line({ note: "  sem gelo " })],
      [2],
    ],
    ["98 and 5 more", [line({ quantity: 98 }), line({ quantity: 5 })], [99]],
    ["another dish", [line(), line({ dishId: burger.id })], [1, 1]],
    [
      "another choice",
      [line({ choiceOptionIds: { g: "a" } }), line({ choiceOptionIds: { g: "b" } })],
      [1, 1],
    ],
    ["an add-on at zero", [line({ addonQuantities: { x: 0 } }), line()], [2]],
    [
      "the same add-ons in another order",
      [line({ addonQuantities: { x: 1, y: 2 } }), line({ addonQuantities: { y: 2, x: 1 } })],
      [2],
    ],
    [
      "another add-on quantity",
      [line({ addonQuantities: { x: 1 } }), line({ addonQuantities: { x: 2 } })],
      [1, 1],
    ],
  ])("%s", (_case, added, quantities) => {
    const lines = added.reduce<TicketLine[]>((list, next) => mergeLine(list, next), []);
    expect(lines.map((entry) => entry.quantity)).toEqual(quantities);
    expect(lines[0].key).toBe(added[0].key);
  });

  it("signs choices sorted by group and add-ons sorted by option, leaving out zeros", () => {
    const signature = lineSignature(
      line({
        note: " Sem Sal ",
        choiceOptionIds: { g2: "b", g1: "a" },
        addonQuantities: { z: 1, y: 0, x: 3 },
      }),
    );
    expect(signature).toBe("d-soda|sem sal|g1:a,g2:b|x:3,z:1");
  });
});

describe("line price", () => {
  it.each([
    ["a simple dish", line({ quantity: 3 }), soda, 1950],
    ["a priced choice", line({ dishId: burger.id, choiceOptionIds: { "g-point": "o-well" } }), burger, 2250],
    ["a free choice", line({ dishId: burger.id, choiceOptionIds: { "g-point": "o-rare" } }), burger, 2000],
    [
      "a choice and add-ons, twice",
      line({
        dishId: burger.id,
        quantity: 2,
        choiceOptionIds: { "g-point": "o-well" },
        addonQuantities: { "a-bacon": 2, "a-cheese": 1 },
      }),
      burger,
      (2000 + 250 + 800 + 300) * 2,
    ],
    ["an unknown dish", line({ dishId: "gone" }), undefined, 0],
  ])("%s", (_case, entry, dish, price) => {
    expect(linePriceCents(entry, dish)).toBe(price);
  });

  it("adds every line for the subtotal, unknown dishes at nothing", () => {
    expect(subtotalCents([line({ quantity: 2 }), line({ dishId: "gone" })], [soda, burger])).toBe(1300);
  });

  it("sums whole cents, so prices that binary fractions cannot hold add up exactly", () => {
    const water = { ...soda, id: "d-water", price: 6.7 };
    const juice = { ...soda, id: "d-juice", price: 6.1 };
    const lines = [line({ dishId: water.id }), line({ dishId: juice.id, quantity: 3 })];
    expect(subtotalCents(lines, [water, juice])).toBe(2500);
  });
});

describe("offering and composing", () => {
  const later = new Date(Date.now() + 3_600_000).toISOString();
  const earlier = new Date(Date.now() - 3_600_000).toISOString();
  it.each([
    ["available", {}, true],
    ["switched off", { availability: false }, false],
    ["paused until later", { unavailableUntil: later }, false],
    ["paused until earlier", { unavailableUntil: earlier }, true],
    ["paused but cleared by the backend", { unavailableUntil: later, effectiveAvailable: true }, true],
    ["switched on but refused by the backend", { effectiveAvailable: false }, false],
  ])("a dish %s", (_case, changes, offered) => {
    expect(isDishOffered({ ...soda, ...changes })).toBe(offered);
  });

  it("pre-selects the default option, else the first available one", () => {
    expect(preselectedChoices(burger)).toEqual({ "g-point": "o-well" });
    const noDefault = {
      ...burger,
      choiceGroups: [
        {
          ...burger.choiceGroups[0],
          options: burger.choiceGroups[0].options.map((option, index) => ({
            ...option,
            isDefault: false,
            available: index === 1,
          })),
        },
      ],
    };
    expect(preselectedChoices(noDefault)).toEqual({ "g-point": "o-well" });
  });

  it("composes only dishes with an available group that has an available option", () => {
    expect(needsComposer(burger)).toBe(true);
    expect(needsComposer(soda)).toBe(false);
    const emptied = {
      ...burger,
      choiceGroups: [{ ...burger.choiceGroups[0], available: false }],
      addonGroups: [{ ...burger.addonGroups[0], options: [] }],
    };
    expect(needsComposer(emptied)).toBe(false);
  });

  it("truncates fractional add-on maxima", () => {
    expect(addonMax(2.7)).toBe(2);
    expect(addonMax(-1)).toBe(0);
  });

  it("summarises the choice, the add-ons with their counts and the note", () => {
    const entry = line({
      dishId: burger.id,
      note: "  sem cebola ",
      choiceOptionIds: { "g-point": "o-rare" },
      addonQuantities: { "a-bacon": 1, "a-cheese": 2 },
    });
    expect(lineSummary(entry, burger)).toBe("Mal passado · Bacon · Queijo × 2 · sem cebola");
  });
});
