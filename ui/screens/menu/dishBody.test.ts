import { describe, expect, it } from "vitest";
import {
  addonGroupsBody,
  choiceGroupsBody,
  dishCreateBody,
  dishUpdateBody,
  ingredientsBody,
  photoFieldOf,
} from "./dishBody";
import {
  newAddonGroup,
  newAddonOption,
  newChoiceGroup,
  newIngredient,
  type EditAddonGroup,
  type EditAddonOption,
} from "./draft";

const pending = { storage_key: "k1", url: "http://s/k1", content_type: "image/png" };

function addon(title: string, min: number, max: number, options: Partial<EditAddonOption>[]): EditAddonGroup {
  return {
    ...newAddonGroup(),
    title,
    minSelect: min,
    maxSelect: max,
    options: options.map((option) => ({ ...newAddonOption(), ...option })),
  };
}

describe("add-on group validation", () => {
  const item = (name: string, minSelect = 0, maxSelect = 1) => ({ name, minSelect, maxSelect });
  const cases: [string, EditAddonGroup, string][] = [
    [
      "blank title with a named item",
      addon("  ", 0, 2, [item("Bacon")]),
      "Informe o título de cada grupo de adicionais antes de salvar.",
    ],
    [
      "title without named items",
      addon("Extras", 0, 2, [item(" ")]),
      'O grupo "Extras" precisa de pelo menos 1 item com nome preenchido.',
    ],
    [
      "negative group minimum",
      addon("Extras", -1, 2, [item("Bacon")]),
      'No grupo "Extras", o mínimo do grupo não pode ser negativo.',
    ],
    [
      "group maximum below 1",
      addon("Extras", 0, 0, [item("Bacon")]),
      'No grupo "Extras", o máximo do grupo precisa ser pelo menos 1.',
    ],
    [
      "group maximum below its minimum",
      addon("Extras", 3, 2, [item("Bacon")]),
      'No grupo "Extras", o máximo do grupo (2) precisa ser maior ou igual ao mínimo (3).',
    ],
    [
      "negative item minimum",
      addon("Extras", 0, 2, [item(" Bacon ", -1)]),
      'No grupo "Extras", o mínimo do item "Bacon" não pode ser negativo.',
    ],
    [
      "item maximum below 1",
      addon("Extras", 0, 2, [item("Bacon", 0, 0)]),
      'No grupo "Extras", o máximo do item "Bacon" precisa ser pelo menos 1.',
    ],
    [
      "item maximum below its minimum",
      addon("Extras", 5, 9, [item("Bacon", 3, 2)]),
      'No grupo "Extras", o item "Bacon" precisa ter máximo (2) maior ou igual ao mínimo (3).',
    ],
    [
      "item maximum above 99",
      addon("Extras", 0, 200, [item("Bacon", 0, 100)]),
      'No grupo "Extras", o máximo do item "Bacon" não pode passar de 99.',
    ],
    [
      "items' minimums above the group minimum",
      addon("Extras", 1, 5, [item("Bacon", 1, 2), item("Ovo", 1, 2)]),
      'No grupo "Extras", a soma dos mínimos dos itens (2) não pode ser maior que o mínimo do grupo (1). Aumente o mínimo do grupo ou reduza o mínimo de algum item.',
    ],
    [
      "items' maximums above the group maximum",
      addon("Extras", 0, 3, [item("Bacon", 0, 2), item("Ovo", 0, 2)]),
      'No grupo "Extras", a soma dos máximos dos itens (4) não pode ser maior que o máximo do grupo (3). Aumente o máximo do grupo ou reduza o máximo de algum item.',
    ],
  ];
  it.each(cases)("refuses %s", (_label, group, message) => {
    expect(() => addonGroupsBody([group])).toThrow(message);
  });

  it("ignores unnamed items in the sums and drops a group with neither title nor named items", () => {
    const body = addonGroupsBody([
      addon(" Extras ", 0, 1, [item("Bacon"), item("", 5, 50)]),
      addon("", 0, 2, [item(""), item("  ")]),
    ]);
    expect(body).toHaveLength(1);
    expect(body[0]).toMatchObject({ title: "Extras", min_select: 0, max_select: 1 });
    expect(body[0]!.options.map((option) => option.name)).toEqual(["Bacon"]);
  });
});

describe("choice group validation", () => {
  const group = (title: string, names: string[]) => ({
    ...newChoiceGroup(),
    title,
    options: names.map((name, index) => ({ ...newChoiceGroup().options[0]!, name, isDefault: index === 0 })),
  });
  it.each([
    ["a title and a single named option", group("Ponto", ["Mal passado", " "])],
    ["two named options without a title", group(" ", ["Mal passado", "Ao ponto"])],
  ])("refuses %s", (_label, entry) => {
    expect(() => choiceGroupsBody([entry])).toThrow(
      "Preencha o título e pelo menos 2 opções em cada grupo de escolha.",
    );
  });

  it("drops an empty group and keeps options in their order with their default", () => {
    const body = choiceGroupsBody([group("", ["", ""]), group("Ponto", ["Ao ponto", "", "Bem passado"])]);
    expect(body).toEqual([
      {
        title: "Ponto",
        available: true,
        unavailable_until: null,
        options: [
          expect.objectContaining({ name: "Ao ponto", is_default: true }),
          expect.objectContaining({ name: "Bem passado", is_default: false }),
        ],
      },
    ]);
  });
});

describe("body building", () => {
  it("drops blank ingredients, trims names and defaults amounts and units", () => {
    const body = ingredientsBody([
      { ...newIngredient(), name: "  " },
      { ...newIngredient(), name: " Queijo ", amount: 0, unit: "  ", additionalPrice: 2.5, adicional: true },
      { ...newIngredient(), name: "Pão", amount: -3, unit: " g " },
      { ...newIngredient(), name: "Alface", amount: 0.25, unit: "kg" },
    ]);
    expect(body.map(({ name, amount, unit }) => [name, amount, unit])).toEqual([
      ["Queijo", 1, "un"],
      ["Pão", 1, "g"],
      ["Alface", 0.25, "kg"],
    ]);
    expect(body[0]).toMatchObject({ additional: true, additional_price_cents: 250, mandatory: true });
  });

  it.each([
    ["removed", { clearImage: true, pendingImage: pending, imageMediaId: "m1" }, { clear_image: true }],
    ["newly uploaded", { pendingImage: pending, imageMediaId: "m1" }, { new_image: pending }],
    ["saved", { pendingImage: null, imageMediaId: "m1" }, { image_media_id: "m1" }],
    ["absent", { pendingImage: null, imageMediaId: null }, {}],
  ])("photo field when %s", (_label, entry, expected) => {
    expect(photoFieldOf(entry)).toEqual(expected);
  });

  it("saves a dish as a draft unless told otherwise, with its photo", () => {
    const body = dishCreateBody({
      name: "X",
      category: "combo",
      price: 10.1,
      cost: 0,
      availability: false,
      pendingImage: pending,
      ingredients: [],
      choiceGroups: [],
      addonGroups: [],
    });
    expect(body).toMatchObject({ status: "draft", price_cents: 1010, cost_cents: 0, new_image: pending });
  });

  it("an update sends only the fields given", () => {
    expect(dishUpdateBody({ availability: true, status: "published" })).toEqual({
      available: true,
      status: "published",
    });
    expect(dishUpdateBody({ unavailableUntil: null })).toEqual({ unavailable_until: null });
    expect(dishUpdateBody({ clearImage: true, ingredients: [] })).toEqual({
      clear_image: true,
      ingredients: [],
    });
  });
});
