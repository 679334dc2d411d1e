// Live limits of the add-on editor: each change either yields the new group or the reason it is
// refused, and a refused change leaves the group as it was.

import { addonGroupName } from "./addonGroupName";
import { newAddonOption, type EditAddonGroup, type EditAddonOption } from "./draft";

export type LimitResult = { group: EditAddonGroup } | { error: string };

const ITEM_MAX = 99;

const sumOf = (options: readonly EditAddonOption[], field: "minSelect" | "maxSelect") =>
  options.reduce((sum, option) => sum + option[field], 0);

export function changeOption(group: EditAddonGroup, index: number, next: EditAddonOption): LimitResult {
  const G = addonGroupName(group.title);
  const option = { ...next, minSelect: Math.max(0, next.minSelect), maxSelect: Math.max(1, next.maxSelect) };
  if (option.maxSelect < option.minSelect) {
    const N = option.name.trim() || "sem nome";
    return { error: `No ${G}, o item "${N}" precisa ter máximo maior ou igual ao mínimo.` };
  }
  const options = group.options.map((entry, at) => (at === index ? option : entry));
  const maxSum = sumOf(options, "maxSelect");
  const minSum = sumOf(options, "minSelect");
  if (maxSum > group.maxSelect)
    return {
      error: `No ${G}, a soma dos máximos dos itens (${maxSum}) não pode ser maior que o máximo do grupo (${group.maxSelect}). Aumente o máximo do grupo ou reduza o máximo de algum item.`,
    };
  if (Math.max(group.minSelect, minSum) > group.maxSelect)
    return {
      error: `No ${G}, a soma dos mínimos dos itens (${minSum}) ultrapassa o máximo do grupo (${group.maxSelect}). Aumente o máximo do grupo ou reduza o mínimo de algum item.`,
    };
  return { group: { ...group, options, minSelect: Math.max(group.minSelect, minSum) } };
}

export function addOption(group: EditAddonGroup): LimitResult {
  const option = newAddonOption();
  if (sumOf(group.options, "maxSelect") + option.maxSelect > group.maxSelect)
    return {
      error: `No ${addonGroupName(group.title)}, não há espaço no máximo do grupo (${group.maxSelect}) para um novo item. Aumente o máximo do grupo antes de adicionar.`,
    };
  return { group: { ...group, options: [...group.options, option] } };
}

export function changeGroupMin(group: EditAddonGroup, value: number): LimitResult {
  const G = addonGroupName(group.title);
  const minSum = sumOf(group.options, "minSelect");
  if (value < minSum)
    return {
      error: `No ${G}, o mínimo do grupo (${value}) não pode ser menor que a soma dos mínimos dos itens (${minSum}).`,
    };
  if (value > group.maxSelect)
    return {
      error: `No ${G}, o mínimo do grupo (${value}) não pode ser maior que o máximo (${group.maxSelect}).`,
    };
  return { group: { ...group, minSelect: value } };
}

export function changeGroupMax(group: EditAddonGroup, value: number): LimitResult {
  const G = addonGroupName(group.title);
  const maxSum = sumOf(group.options, "maxSelect");
  if (value < maxSum)
    return {
      error: `No ${G}, o máximo do grupo (${value}) não pode ser menor que a soma dos máximos dos itens (${maxSum}).`,
    };
  if (value < group.minSelect)
    return {
      error: `No ${G}, o máximo do grupo (${value}) precisa ser maior ou igual ao mínimo (${group.minSelect}).`,
    };
  return { group: { ...group, maxSelect: value } };
}

export interface StepperRange {
  min: number;
  max: number;
}

export const optionMinRange = (option: EditAddonOption): StepperRange => ({ min: 0, max: option.maxSelect });
export const optionMaxRange = (option: EditAddonOption): StepperRange => ({
  min: Math.max(1, option.minSelect),
  max: ITEM_MAX,
});
export const groupMinRange = (group: EditAddonGroup): StepperRange => ({ min: 0, max: group.maxSelect });
export const groupMaxRange = (group: EditAddonGroup): StepperRange => ({
  min: Math.max(1, group.minSelect),
  max: ITEM_MAX,
});
