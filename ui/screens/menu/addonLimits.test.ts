import { describe, expect, it } from "vitest";
import { addOption, changeGroupMax, changeGroupMin, changeOption, type LimitResult } from "./addonLimits";
import { newAddonGroup, newAddonOption, type EditAddonGroup } from "./draft";

function group(title: string, min: number, max: number, limits: [number, number][]): EditAddonGroup {
  return {
    ...newAddonGroup(),
    title,
    minSelect: min,
    maxSelect: max,
    options: limits.map(([minSelect, maxSelect], index) => ({
      ...newAddonOption(),
      name: `Item ${index + 1}`,
      minSelect,
      maxSelect,
    })),
  };
}

const errorOf = (result: LimitResult) => ("error" in result ? result.error : null);
const groupOf = (result: LimitResult) => {
  if ("error" in result) throw new Error(result.error);
  return result.group;
};

describe("adding an item", () => {
  it("refuses a third item in a group of maximum 2 and allows it once the maximum is 3", () => {
    const full = group("Extras", 0, 2, [
      [0, 1],
      [0, 1],
    ]);
    expect(errorOf(addOption(full))).toBe(
      'No grupo "Extras", não há espaço no máximo do grupo (2) para um novo item. Aumente o máximo do grupo antes de adicionar.',
    );
    const raised = groupOf(changeGroupMax(full, 3));
    expect(groupOf(addOption(raised)).options).toHaveLength(3);
  });
});

describe("editing an item", () => {
  const base = group("", 0, 4, [
    [0, 1],
    [0, 1],
  ]);
  const edit = (minSelect: number, maxSelect: number, name = "Item 1") =>
    changeOption(base, 0, { ...base.options[0]!, name, minSelect, maxSelect });

  it.each([
    [
      "maximum below minimum",
      edit(3, 2, "  "),
      'No grupo de adicionais, o item "sem nome" precisa ter máximo maior ou igual ao mínimo.',
    ],
    [
      "maximums above the group maximum",
      edit(0, 4),
      "No grupo de adicionais, a soma dos máximos dos itens (5) não pode ser maior que o máximo do grupo (4). Aumente o máximo do grupo ou reduza o máximo de algum item.",
    ],
  ])("refuses %s", (_label, result, message) => {
    expect(errorOf(result)).toBe(message);
  });

  it("lifts the group minimum to the items' minimums and refuses a group minimum past its maximum", () => {
    const tight = group("Molhos", 0, 2, [
      [0, 1],
      [0, 1],
    ]);
    const result = changeOption(tight, 0, { ...tight.options[0]!, minSelect: 1, maxSelect: 1 });
    expect(groupOf(result).minSelect).toBe(1);
    const wide = group("Molhos", 0, 3, [
      [0, 1],
      [0, 1],
    ]);
    expect(errorOf(changeOption({ ...wide, minSelect: 4 }, 0, { ...wide.options[0]! }))).toBe(
      'No grupo "Molhos", a soma dos mínimos dos itens (0) ultrapassa o máximo do grupo (3). Aumente o máximo do grupo ou reduza o mínimo de algum item.',
    );
  });

  it("raises a negative minimum to 0 and a maximum below 1 to 1, and lifts the group minimum", () => {
    const accepted = groupOf(edit(-2, 0));
    expect(accepted.options[0]).toMatchObject({ minSelect: 0, maxSelect: 1 });
    const lifted = groupOf(edit(2, 2));
    expect(lifted.minSelect).toBe(2);
    expect(base.options[0]).toMatchObject({ minSelect: 0, maxSelect: 1 }); // the original is untouched
  });
});

describe("group limits", () => {
  const base = group("Extras", 1, 4, [
    [1, 1],
    [0, 2],
  ]);
  it.each([
    [
      "a minimum below the items' minimums",
      changeGroupMin(base, 0),
      'No grupo "Extras", o mínimo do grupo (0) não pode ser menor que a soma dos mínimos dos itens (1).',
    ],
    [
      "a minimum above the maximum",
      changeGroupMin(base, 5),
      'No grupo "Extras", o mínimo do grupo (5) não pode ser maior que o máximo (4).',
    ],
    [
      "a maximum below the items' maximums",
      changeGroupMax(base, 2),
      'No grupo "Extras", o máximo do grupo (2) não pode ser menor que a soma dos máximos dos itens (3).',
    ],
    [
      "a maximum below the minimum",
      changeGroupMax({ ...base, minSelect: 4 }, 3),
      'No grupo "Extras", o máximo do grupo (3) precisa ser maior ou igual ao mínimo (4).',
    ],
  ])("refuses %s", (_label, result, message) => {
    expect(errorOf(result)).toBe(message);
  });

  it("accepts values inside the limits", () => {
    expect(groupOf(changeGroupMin(base, 3)).minSelect).toBe(3);
    expect(groupOf(changeGroupMax(base, 3)).maxSelect).toBe(3);
  });
});
