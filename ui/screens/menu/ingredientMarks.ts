import type { EditIngredient } from "./draft";

/** Marks of entries that still exist. */
export function liveMarks(list: readonly EditIngredient[], marked: ReadonlySet<string>): Set<string> {
  return new Set(list.filter((entry) => marked.has(entry.id)).map((entry) => entry.id));
}

export function ingredientCounters(list: readonly EditIngredient[], marked: ReadonlySet<string>) {
  const kept = list.filter((entry) => !marked.has(entry.id));
  return {
    total: kept.length,
    mandatory: kept.filter((entry) => entry.mandatory).length,
    additional: kept.filter((entry) => entry.adicional).length,
    removals: list.length - kept.length,
  };
}

/** "Desfazer": unmarks the selected rows, or every row when none is selected. */
export function undoMarks(marked: ReadonlySet<string>, selected: ReadonlySet<string>): Set<string> {
  if (selected.size === 0) return new Set();
  return new Set([...marked].filter((id) => !selected.has(id)));
}

/** What is saved: entries not marked for removal, in their order. */
export function keptIngredients(
  list: readonly EditIngredient[],
  marked: ReadonlySet<string>,
): EditIngredient[] {
  return list.filter((entry) => !marked.has(entry.id));
}
