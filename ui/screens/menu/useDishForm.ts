// State of the create drawer and the edit dialog: the dish's own fields, its photo and the three
// editors. The form knows every photo it uploaded and not saved yet, so closing can discard them.

import { useCallback, useState } from "react";
import type { Dish, DishStatus, PendingImage } from "../../api/types";
import { DISH_CATEGORIES } from "../shared/categories";
import type { DishChanges, DishInput } from "./dishBody";
import {
  editorsOf,
  pendingKeysOf,
  type EditAddonGroup,
  type EditChoiceGroup,
  type EditIngredient,
} from "./draft";
import { keptIngredients } from "./ingredientMarks";

export interface DishFormState {
  name: string;
  category: string;
  price: number;
  cost: number;
  availability: boolean;
  status: DishStatus;
  imageUrl: string | null;
  imageMediaId: string | null;
  pendingImage: PendingImage | null;
  clearImage: boolean;
  ingredients: EditIngredient[];
  marked: ReadonlySet<string>;
  choiceGroups: EditChoiceGroup[];
  addonGroups: EditAddonGroup[];
}

export function blankForm(): DishFormState {
  return {
    name: "",
    category: DISH_CATEGORIES[0]!.id,
    price: 0,
    cost: 0,
    availability: true,
    status: "draft",
    imageUrl: null,
    imageMediaId: null,
    pendingImage: null,
    clearImage: false,
    ingredients: [],
    marked: new Set(),
    choiceGroups: [],
    addonGroups: [],
  };
}

export function formOf(dish: Dish): DishFormState {
  return {
    ...blankForm(),
    name: dish.name,
    category: dish.category,
    price: dish.price,
    cost: dish.cost,
    availability: dish.availability,
    status: dish.status,
    imageUrl: dish.imageUrl,
    imageMediaId: dish.imageMediaId,
    ...editorsOf(dish),
  };
}

/** Every photo uploaded in the form and not saved: the dish's, its entries' and its options'. */
export function formPendingKeys(form: DishFormState): string[] {
  const keys = pendingKeysOf(form.ingredients, form.choiceGroups, form.addonGroups);
  return form.pendingImage ? [form.pendingImage.storage_key, ...keys] : keys;
}

/** A new dish: a draft is always saved off the menu. */
export function createInput(form: DishFormState, status: DishStatus): DishInput {
  return {
    name: form.name,
    category: form.category,
    price: form.price,
    cost: form.cost,
    availability: status === "published" ? form.availability : false,
    status,
    pendingImage: form.pendingImage,
    ingredients: keptIngredients(form.ingredients, form.marked),
    choiceGroups: form.choiceGroups,
    addonGroups: form.addonGroups,
  };
}

export function updateInput(form: DishFormState): DishChanges {
  return {
    name: form.name,
    category: form.category,
    price: form.price,
    cost: form.cost,
    availability: form.availability,
    status: form.status,
    pendingImage: form.pendingImage,
    clearImage: form.clearImage,
    ingredients: keptIngredients(form.ingredients, form.marked),
    choiceGroups: form.choiceGroups,
    addonGroups: form.addonGroups,
  };
}

const formText = (form: DishFormState) =>
  JSON.stringify(form, (_key, value: unknown) => (value instanceof Set ? [...value].sort() : value));

/** Whether the form holds anything it did not hold when it was opened (or last reset). */
export function formChanged(start: DishFormState, form: DishFormState): boolean {
  return start !== form && formText(start) !== formText(form);
}

export function useDishForm(initial: () => DishFormState) {
  const [start, setStart] = useState(initial);
  const [form, setForm] = useState(start);
  const patch = useCallback(
    (changes: Partial<DishFormState>) => setForm((state) => ({ ...state, ...changes })),
    [],
  );
  const reset = useCallback((next: DishFormState) => {
    setStart(next);
    setForm(next);
  }, []);
  return { form, patch, reset, changed: formChanged(start, form) };
}
