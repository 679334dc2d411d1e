// Turns the form's records into the backend's dish bodies, refusing groups that cannot be saved.
// Every failure is thrown as an Error whose message the form shows as is.

import type {
  AddonGroupBody,
  ChoiceGroupBody,
  DishCreateBody,
  DishUpdateBody,
  ImageFieldBody,
  IngredientBody,
} from "../../api/dishes";
import { toCents } from "../../api/money";
import type { DishStatus, PendingImage } from "../../api/types";
import { addonGroupName } from "./addonGroupName";
import type { EditAddonGroup, EditChoiceGroup, EditIngredient, PhotoState } from "./draft";

export interface DishInput {
  name: string;
  category: string;
  price: number;
  cost: number;
  availability: boolean;
  status?: DishStatus;
  pendingImage?: PendingImage | null;
  ingredients: EditIngredient[];
  choiceGroups: EditChoiceGroup[];
  addonGroups: EditAddonGroup[];
}

export interface DishChanges extends Partial<DishInput> {
  unavailableUntil?: string | null;
  clearImage?: boolean;
}

const CHOICE_GROUP_INCOMPLETE = "Preencha o título e pelo menos 2 opções em cada grupo de escolha.";

const named = (entry: { name: string }) => entry.name.trim() !== "";

function amountOf(value: number): number {
  return Number.isFinite(value) && value > 0 ? value : 1;
}

function unitOf(value: string): string {
  return value.trim() || "un";
}

export function photoFieldOf(entry: PhotoState & { imageMediaId?: string | null }): ImageFieldBody {
  if (entry.clearImage) return { clear_image: true };
  if (entry.pendingImage) return { new_image: entry.pendingImage };
  if (entry.imageMediaId) return { image_media_id: entry.imageMediaId };
  return {};
}

function measureOf(entry: { name: string; amount: number; unit: string; additionalPrice: number }) {
  return {
    name: entry.name.trim(),
    amount: amountOf(entry.amount),
    unit: unitOf(entry.unit),
    additional_price_cents: toCents(entry.additionalPrice),
  };
}

export function ingredientsBody(list: readonly EditIngredient[]): IngredientBody[] {
  return list.filter(named).map((entry) => {
    const { name, amount, unit, additional_price_cents } = measureOf(entry);
    return {
      name,
      amount,
      unit,
      mandatory: entry.mandatory,
      additional: entry.adicional,
      additional_price_cents,
      available: entry.available,
      unavailable_until: entry.unavailableUntil,
      ...photoFieldOf(entry),
    };
  });
}

export function choiceGroupsBody(groups: readonly EditChoiceGroup[]): ChoiceGroupBody[] {
  const body: ChoiceGroupBody[] = [];
  for (const group of groups) {
    const options = group.options.filter(named);
    const title = group.title.trim();
    if (title === "" && options.length === 0) continue;
    if (title === "" || options.length < 2) throw new Error(CHOICE_GROUP_INCOMPLETE);
    body.push({
      title,
      available: group.available,
      unavailable_until: group.unavailableUntil,
      options: options.map((option) => ({
        ...measureOf(option),
        is_default: option.isDefault,
        available: option.available,
        unavailable_until: option.unavailableUntil,
        ...photoFieldOf(option),
      })),
    });
  }
  return body;
}

/** The first limit an add-on group breaks, or null when it can be saved. */
export function addonGroupProblem(group: EditAddonGroup): string | null {
  const G = addonGroupName(group.title);
  const options = group.options.filter(named);
  if (group.title.trim() === "") return "Informe o título de cada grupo de adicionais antes de salvar.";
  if (options.length === 0) return `O ${G} precisa de pelo menos 1 item com nome preenchido.`;
  const { minSelect: min, maxSelect: max } = group;
  if (min < 0) return `No ${G}, o mínimo do grupo não pode ser negativo.`;
  if (max < 1) return `No ${G}, o máximo do grupo precisa ser pelo menos 1.`;
  if (max < min) return `No ${G}, o máximo do grupo (${max}) precisa ser maior ou igual ao mínimo (${min}).`;
  for (const option of options) {
    const N = option.name.trim() || "item";
    if (option.minSelect < 0) return `No ${G}, o mínimo do item "${N}" não pode ser negativo.`;
    if (option.maxSelect < 1) return `No ${G}, o máximo do item "${N}" precisa ser pelo menos 1.`;
    if (option.maxSelect < option.minSelect)
      return `No ${G}, o item "${N}" precisa ter máximo (${option.maxSelect}) maior ou igual ao mínimo (${option.minSelect}).`;
    if (option.maxSelect > 99) return `No ${G}, o máximo do item "${N}" não pode passar de 99.`;
  }
  const minSum = options.reduce((sum, option) => sum + option.minSelect, 0);
  const maxSum = options.reduce((sum, option) => sum + option.maxSelect, 0);
  if (minSum > min)
    return `No ${G}, a soma dos mínimos dos itens (${minSum}) não pode ser maior que o mínimo do grupo (${min}). Aumente o mínimo do grupo ou reduza o mínimo de algum item.`;
  if (maxSum > max)
    return `No ${G}, a soma dos máximos dos itens (${maxSum}) não pode ser maior que o máximo do grupo (${max}). Aumente o máximo do grupo ou reduza o máximo de algum item.`;
  return null;
}

export function addonGroupsBody(groups: readonly EditAddonGroup[]): AddonGroupBody[] {
  const body: AddonGroupBody[] = [];
  for (const group of groups) {
    if (group.title.trim() === "" && !group.options.some(named)) continue;
    const problem = addonGroupProblem(group);
    if (problem) throw new Error(problem);
    body.push({
      title: group.title.trim(),
      min_select: group.minSelect,
      max_select: group.maxSelect,
      available: group.available,
      unavailable_until: group.unavailableUntil,
      options: group.options.filter(named).map((option) => ({
        ...measureOf(option),
        min_select: option.minSelect,
        max_select: option.maxSelect,
        available: option.available,
        unavailable_until: option.unavailableUntil,
        ...photoFieldOf(option),
      })),
    });
  }
  return body;
}

export function dishCreateBody(input: DishInput): DishCreateBody {
  const body: DishCreateBody = {
    name: input.name.trim(),
    category: input.category,
    price_cents: toCents(input.price),
    cost_cents: toCents(input.cost),
    available: input.availability,
    status: input.status ?? "draft",
    ingredients: ingredientsBody(input.ingredients),
    choice_groups: choiceGroupsBody(input.choiceGroups),
    addon_groups: addonGroupsBody(input.addonGroups),
  };
  if (input.pendingImage) body.new_image = input.pendingImage;
  return body;
}

/** Only the fields present in the changes. */
export function dishUpdateBody(changes: DishChanges): DishUpdateBody {
  const body: DishUpdateBody = {};
  if (changes.name !== undefined) body.name = changes.name.trim();
  if (changes.category !== undefined) body.category = changes.category;
  if (changes.price !== undefined) body.price_cents = toCents(changes.price);
  if (changes.cost !== undefined) body.cost_cents = toCents(changes.cost);
  if (changes.availability !== undefined) body.available = changes.availability;
  if (changes.status !== undefined) body.status = changes.status;
  if (changes.unavailableUntil !== undefined) body.unavailable_until = changes.unavailableUntil;
  if (changes.clearImage) body.clear_image = true;
  else if (changes.pendingImage) body.new_image = changes.pendingImage;
  if (changes.ingredients) body.ingredients = ingredientsBody(changes.ingredients);
  if (changes.choiceGroups) body.choice_groups = choiceGroupsBody(changes.choiceGroups);
  if (changes.addonGroups) body.addon_groups = addonGroupsBody(changes.addonGroups);
  return body;
}
