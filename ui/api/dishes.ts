import {
  asList,
  asRecord,
  boolOf,
  bySortOrder,
  idOf,
  numberOf,
  optionalId,
  optionalText,
  reaisOf,
  textOf,
  trimmedText,
  type JsonRecord,
} from "./json";
import { restaurantPath } from "./paths";
import { apiRequest, requestList, requestRecord } from "./request";
import type {
  AddonGroup,
  AddonOption,
  ChoiceGroup,
  ChoiceOption,
  Dish,
  DishStatus,
  Ingredient,
  PendingImage,
} from "./types";

/** Amounts of ingredients and options: anything not above 0 counts as one unit. */
function amountOf(value: unknown): number {
  const amount = numberOf(value);
  return amount > 0 ? amount : 1;
}

function unitOf(value: unknown): string {
  return trimmedText(value) || "un";
}

function imageFields(raw: JsonRecord) {
  return {
    unavailableUntil: optionalText(raw.unavailable_until),
    imageMediaId: optionalId(raw.image_media_id),
    imageUrl: optionalText(raw.image_url),
  };
}

export function mapIngredient(value: unknown): Ingredient {
  const raw = asRecord(value);
  return {
    id: idOf(raw.id),
    name: textOf(raw.name),
    amount: amountOf(raw.amount),
    unit: unitOf(raw.unit),
    mandatory: boolOf(raw.mandatory, false),
    adicional: boolOf(raw.additional, false),
    additionalPrice: reaisOf(raw.additional_price_cents),
    available: boolOf(raw.available, true),
    ...imageFields(raw),
  };
}

function mapChoiceOption(raw: JsonRecord): ChoiceOption {
  return {
    id: idOf(raw.id),
    name: textOf(raw.name),
    amount: amountOf(raw.amount),
    unit: unitOf(raw.unit),
    additionalPrice: reaisOf(raw.additional_price_cents),
    isDefault: boolOf(raw.is_default, false),
    available: boolOf(raw.available, true),
    ...imageFields(raw),
  };
}

export function mapChoiceGroup(value: unknown): ChoiceGroup {
  const raw = asRecord(value);
  return {
    id: idOf(raw.id),
    title: textOf(raw.title),
    available: boolOf(raw.available, true),
    unavailableUntil: optionalText(raw.unavailable_until),
    options: bySortOrder(raw.options).map(mapChoiceOption),
  };
}

function mapAddonOption(raw: JsonRecord): AddonOption {
  return {
    id: idOf(raw.id),
    name: textOf(raw.name),
    amount: amountOf(raw.amount),
    unit: unitOf(raw.unit),
    additionalPrice: reaisOf(raw.additional_price_cents),
    minSelect: numberOf(raw.min_select, 0),
    maxSelect: numberOf(raw.max_select, 1),
    available: boolOf(raw.available, true),
    ...imageFields(raw),
  };
}

export function mapAddonGroup(value: unknown): AddonGroup {
  const raw = asRecord(value);
  return {
    id: idOf(raw.id),
    title: textOf(raw.title),
    minSelect: numberOf(raw.min_select),
    maxSelect: numberOf(raw.max_select),
    available: boolOf(raw.available, true),
    unavailableUntil: optionalText(raw.unavailable_until),
    options: bySortOrder(raw.options).map(mapAddonOption),
  };
}

export function mapDish(value: unknown): Dish {
  const raw = asRecord(value);
  const dish: Dish = {
    id: idOf(raw.id),
    name: textOf(raw.name),
    category: textOf(raw.category),
    price: reaisOf(raw.price_cents),
    cost: reaisOf(raw.cost_cents),
    availability: boolOf(raw.available, false),
    status: raw.status === "draft" ? "draft" : "published",
    ...imageFields(raw),
    ingredients: asList(raw.ingredients).map(mapIngredient),
    choiceGroups: bySortOrder(raw.choice_groups).map(mapChoiceGroup),
    addonGroups: bySortOrder(raw.addon_groups).map(mapAddonGroup),
  };
  if (typeof raw.effective_available === "boolean") dish.effectiveAvailable = raw.effective_available;
  return dish;
}

/** Photo of an entry in a dish body: removed, newly uploaded, or the saved one kept. */
export interface ImageFieldBody {
  clear_image?: true;
  new_image?: PendingImage;
  image_media_id?: string;
}

export interface IngredientBody extends ImageFieldBody {
  name: string;
  amount: number;
  unit: string;
  mandatory: boolean;
  additional: boolean;
  additional_price_cents: number;
  available: boolean;
  unavailable_until: string | null;
}

export interface ChoiceOptionBody extends ImageFieldBody {
  name: string;
  amount: number;
  unit: string;
  additional_price_cents: number;
  is_default: boolean;
  available: boolean;
  unavailable_until: string | null;
}

export interface ChoiceGroupBody {
  title: string;
  available: boolean;
  unavailable_until: string | null;
  options: ChoiceOptionBody[];
}

export interface AddonOptionBody extends ImageFieldBody {
  name: string;
  amount: number;
  unit: string;
  additional_price_cents: number;
  min_select: number;
  max_select: number;
  available: boolean;
  unavailable_until: string | null;
}

export interface AddonGroupBody {
  title: string;
  min_select: number;
  max_select: number;
  available: boolean;
  unavailable_until: string | null;
  options: AddonOptionBody[];
}

export interface DishCreateBody {
  name: string;
  category: string;
  price_cents: number;
  cost_cents: number;
  available: boolean;
  /** "draft" when not given. */
  status?: DishStatus;
  ingredients: IngredientBody[];
  choice_groups: ChoiceGroupBody[];
  addon_groups: AddonGroupBody[];
  new_image?: PendingImage;
}

/** Only the fields being changed. */
export interface DishUpdateBody {
  name?: string;
  category?: string;
  price_cents?: number;
  cost_cents?: number;
  available?: boolean;
  status?: DishStatus;
  unavailable_until?: string | null;
  clear_image?: true;
  new_image?: PendingImage;
  ingredients?: IngredientBody[];
  choice_groups?: ChoiceGroupBody[];
  addon_groups?: AddonGroupBody[];
}

export function listDishes(restaurantId: string): Promise<Dish[]> {
  return requestList(
    restaurantPath(restaurantId, "dishes"),
    { fallbackError: "Falha ao carregar os pratos." },
    mapDish,
  );
}

export function createDish(restaurantId: string, body: DishCreateBody): Promise<Dish> {
  return requestRecord(
    restaurantPath(restaurantId, "dishes"),
    {
      method: "POST",
      body: { ...body, status: body.status ?? "draft" },
      fallbackError: "Falha ao criar o prato.",
    },
    mapDish,
  );
}

export function updateDish(restaurantId: string, dishId: string, body: DishUpdateBody): Promise<Dish> {
  return requestRecord(
    restaurantPath(restaurantId, "dishes", dishId),
    { method: "PUT", body, fallbackError: "Falha ao atualizar o prato." },
    mapDish,
  );
}

export async function deleteDish(restaurantId: string, dishId: string): Promise<void> {
  await apiRequest(restaurantPath(restaurantId, "dishes", dishId), {
    method: "DELETE",
    fallbackError: "Falha ao remover o prato.",
  });
}
