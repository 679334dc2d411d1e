// The counter ticket: which dishes can be offered, how lines merge, what each line costs and says.

import type { AddonGroup, ChoiceGroup, Dish } from "../../api/types";
import { addCents, centsOf } from "../shared/money";

export const MAX_QUANTITY = 99;

export interface TicketLine {
  key: string;
  dishId: string;
  quantity: number;
  note: string;
  /** Choice group id → chosen option id. */
  choiceOptionIds: Record<string, string>;
  /** Add-on option id → quantity. */
  addonQuantities: Record<string, number>;
}

export type LineDraft = Omit<TicketLine, "key">;

interface Pausable {
  available: boolean;
  unavailableUntil: string | null;
}

function pausedAt(until: string | null, now: Date): boolean {
  if (!until) return false;
  const time = Date.parse(until);
  return !Number.isNaN(time) && time > now.getTime();
}

/** A group or option: switched on and not paused until later. */
export function isAvailable(item: Pausable, now: Date = new Date()): boolean {
  return item.available && !pausedAt(item.unavailableUntil, now);
}

/** The backend's own verdict wins; without it, the flag and the pause decide. */
export function isDishOffered(dish: Dish, now: Date = new Date()): boolean {
  if (typeof dish.effectiveAvailable === "boolean") return dish.effectiveAvailable;
  return dish.availability && !pausedAt(dish.unavailableUntil, now);
}

export function offeredChoiceGroups(dish: Dish, now: Date = new Date()): ChoiceGroup[] {
  return dish.choiceGroups
    .filter((group) => isAvailable(group, now))
    .map((group) => ({ ...group, options: group.options.filter((option) => isAvailable(option, now)) }))
    .filter((group) => group.options.length > 0);
}

export function offeredAddonGroups(dish: Dish, now: Date = new Date()): AddonGroup[] {
  return dish.addonGroups
    .filter((group) => isAvailable(group, now))
    .map((group) => ({ ...group, options: group.options.filter((option) => isAvailable(option, now)) }))
    .filter((group) => group.options.length > 0);
}

/** Whether the dish opens the composer instead of going straight onto the ticket. */
export function needsComposer(dish: Dish, now: Date = new Date()): boolean {
  return offeredChoiceGroups(dish, now).length > 0 || offeredAddonGroups(dish, now).length > 0;
}

/** The first available default option, else the first available one, of every offered group. */
export function preselectedChoices(dish: Dish, now: Date = new Date()): Record<string, string> {
  const chosen: Record<string, string> = {};
  for (const group of offeredChoiceGroups(dish, now)) {
    const pick = group.options.find((option) => option.isDefault) ?? group.options[0];
    chosen[group.id] = pick.id;
  }
  return chosen;
}

/** Stepper bound of an add-on option; fractional maxima are truncated. */
export function addonMax(maxSelect: number): number {
  return Number.isFinite(maxSelect) ? Math.max(0, Math.trunc(maxSelect)) : 0;
}

function byKey([a]: [string, unknown], [b]: [string, unknown]): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Two compositions with the same signature are the same line. */
export function lineSignature(line: LineDraft): string {
  const choices = Object.entries(line.choiceOptionIds)
    .sort(byKey)
    .map(([group, option]) => `${group}:${option}`)
    .join(",");
  const addons = Object.entries(line.addonQuantities)
    .filter(([, quantity]) => quantity > 0)
    .sort(byKey)
    .map(([option, quantity]) => `${option}:${quantity}`)
    .join(",");
  return [line.dishId, line.note.trim().toLowerCase(), choices, addons].join("|");
}

/** Adds a composition: an identical line grows (up to 99), anything else is appended. */
export function mergeLine(lines: TicketLine[], added: TicketLine): TicketLine[] {
  const signature = lineSignature(added);
  const index = lines.findIndex((line) => lineSignature(line) === signature);
  if (index < 0) return [...lines, added];
  return lines.map((line, at) =>
    at === index ? { ...line, quantity: Math.min(MAX_QUANTITY, line.quantity + added.quantity) } : line,
  );
}

/** One unit of the composition in cents: the dish, its chosen options and its add-ons. */
export function unitPriceCents(line: LineDraft, dish: Dish | undefined): number {
  if (!dish) return 0;
  const parts = [centsOf(dish.price)];
  for (const group of dish.choiceGroups) {
    const option = group.options.find((entry) => entry.id === line.choiceOptionIds[group.id]);
    parts.push(centsOf(option?.additionalPrice));
  }
  for (const group of dish.addonGroups) {
    for (const option of group.options)
      parts.push((line.addonQuantities[option.id] ?? 0) * centsOf(option.additionalPrice));
  }
  return addCents(...parts);
}

export function linePriceCents(line: LineDraft, dish: Dish | undefined): number {
  return unitPriceCents(line, dish) * line.quantity;
}

export function subtotalCents(lines: TicketLine[], dishes: Dish[]): number {
  return addCents(
    ...lines.map((line) =>
      linePriceCents(
        line,
        dishes.find((dish) => dish.id === line.dishId),
      ),
    ),
  );
}

export function itemCount(lines: TicketLine[]): number {
  return lines.reduce((sum, line) => sum + line.quantity, 0);
}

/** "Bacon · Queijo × 2 · sem cebola": the chosen options, the add-ons taken and the note. */
export function lineSummary(line: LineDraft, dish: Dish | undefined, now: Date = new Date()): string {
  if (!dish) return line.note.trim();
  const parts: string[] = [];
  for (const group of offeredChoiceGroups(dish, now)) {
    const option = group.options.find((entry) => entry.id === line.choiceOptionIds[group.id]);
    if (option) parts.push(option.name);
  }
  for (const group of offeredAddonGroups(dish, now)) {
    for (const option of group.options) {
      const quantity = line.addonQuantities[option.id] ?? 0;
      if (quantity > 0) parts.push(quantity > 1 ? `${option.name} × ${quantity}` : option.name);
    }
  }
  if (line.note.trim()) parts.push(line.note.trim());
  return parts.join(" · ");
}
