// Entries while they are being edited: every entry may hold a freshly uploaded photo or a removal,
// and new entries get a random temporary id.

import type {
  AddonGroup,
  AddonOption,
  ChoiceGroup,
  ChoiceOption,
  Dish,
  Ingredient,
  PendingImage,
} from "../../api/types";

export interface PhotoState {
  pendingImage?: PendingImage | null;
  clearImage?: boolean;
}

export type EditIngredient = Ingredient & PhotoState;
export type EditChoiceOption = ChoiceOption & PhotoState;
export type EditAddonOption = AddonOption & PhotoState;
export interface EditChoiceGroup extends Omit<ChoiceGroup, "options"> {
  options: EditChoiceOption[];
}
export interface EditAddonGroup extends Omit<AddonGroup, "options"> {
  options: EditAddonOption[];
}

const blankPhoto = { imageMediaId: null, imageUrl: null, pendingImage: null, clearImage: false };

export function newIngredient(): EditIngredient {
  return {
    id: crypto.randomUUID(),
    name: "",
    amount: 1,
    unit: "un",
    mandatory: true,
    adicional: false,
    additionalPrice: 0,
    available: true,
    unavailableUntil: null,
    ...blankPhoto,
  };
}

export function newChoiceOption(isDefault = false): EditChoiceOption {
  return {
    id: crypto.randomUUID(),
    name: "",
    amount: 1,
    unit: "un",
    additionalPrice: 0,
    isDefault,
    available: true,
    unavailableUntil: null,
    ...blankPhoto,
  };
}

export function newChoiceGroup(): EditChoiceGroup {
  return {
    id: crypto.randomUUID(),
    title: "",
    available: true,
    unavailableUntil: null,
    options: [newChoiceOption(true), newChoiceOption(false)],
  };
}

export function newAddonOption(): EditAddonOption {
  return {
    id: crypto.randomUUID(),
    name: "",
    amount: 1,
    unit: "un",
    additionalPrice: 0,
    minSelect: 0,
    maxSelect: 1,
    available: true,
    unavailableUntil: null,
    ...blankPhoto,
  };
}

export function newAddonGroup(): EditAddonGroup {
  return {
    id: crypto.randomUUID(),
    title: "",
    minSelect: 0,
    maxSelect: 2,
    available: true,
    unavailableUntil: null,
    options: [newAddonOption(), newAddonOption()],
  };
}

/** Storage keys of every photo uploaded in these editors and not saved yet. */
export function pendingKeysOf(
  ingredients: readonly PhotoState[],
  choiceGroups: readonly { options: readonly PhotoState[] }[],
  addonGroups: readonly { options: readonly PhotoState[] }[],
): string[] {
  const entries: PhotoState[] = [
    ...ingredients,
    ...choiceGroups.flatMap((group) => group.options),
    ...addonGroups.flatMap((group) => group.options),
  ];
  return entries.flatMap((entry) => (entry.pendingImage ? [entry.pendingImage.storage_key] : []));
}

/** The editors' copy of a saved dish (deep enough that edits never touch the list). */
export function editorsOf(dish: Dish) {
  return {
    ingredients: dish.ingredients.map((entry) => ({ ...entry, pendingImage: null, clearImage: false })),
    choiceGroups: dish.choiceGroups.map((group) => ({
      ...group,
      options: group.options.map((entry) => ({ ...entry, pendingImage: null, clearImage: false })),
    })),
    addonGroups: dish.addonGroups.map((group) => ({
      ...group,
      options: group.options.map((entry) => ({ ...entry, pendingImage: null, clearImage: false })),
    })),
  };
}
