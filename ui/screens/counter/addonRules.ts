// Add-on limits at the counter, as the menu sets them: each option up to its own maximum, each group
// between its minimum and its maximum counted over all its options. The backend refuses an order
// that breaks them, so the composer lets none through. Limits are whole items (`addonMax`).

import type { AddonGroup } from "../../api/types";
import { addonMax } from "./orderLines";

const items = (count: number) => (count === 1 ? "1 item" : `${count} itens`);

export function groupTaken(group: AddonGroup, quantities: Record<string, number>): number {
  return group.options.reduce((sum, option) => sum + (quantities[option.id] ?? 0), 0);
}

/** How high an option's stepper may go now: its own maximum, and no further than the group's room. */
export function optionCeiling(
  group: AddonGroup,
  optionId: string,
  quantities: Record<string, number>,
): number {
  const option = group.options.find((entry) => entry.id === optionId);
  if (!option) return 0;
  const own = quantities[optionId] ?? 0;
  const room = addonMax(group.maxSelect) - groupTaken(group, quantities);
  return Math.max(0, Math.min(addonMax(option.maxSelect), own + room));
}

/** The group's rule in a few words; empty when the options' own maxima already say it all. */
export function groupRule(group: AddonGroup): string {
  const min = addonMax(group.minSelect);
  const max = addonMax(group.maxSelect);
  const binds = group.options.reduce((sum, option) => sum + addonMax(option.maxSelect), 0) > max;
  if (min > 0 && binds) return min === max ? `Escolha ${items(min)}` : `Escolha de ${min} a ${items(max)}`;
  if (min > 0) return `Escolha pelo menos ${items(min)}`;
  return binds ? `Até ${items(max)}` : "";
}

/** Why the composition cannot go onto the ticket yet (one line per group below its minimum), or null. */
export function shortfall(groups: AddonGroup[], quantities: Record<string, number>): string | null {
  const lines = groups
    .filter((group) => groupTaken(group, quantities) < addonMax(group.minSelect))
    .map((group) => `Escolha pelo menos ${items(addonMax(group.minSelect))} em "${group.title.trim()}".`);
  return lines.length > 0 ? lines.join("\n") : null;
}
