import type { SegmentPeriods } from "../../api/types";
import { DISH_CATEGORIES } from "../shared/categories";

const CODE_TO_CATEGORY: Record<string, string> = {
  BURGER: "hamburger",
  PIZZERIA: "pasta",
  COFFEE_SHOP: "coffee",
  JAPANESE: "japoneses",
  BRAZILIAN: "mineiro",
  BAKERY: "dessert",
  COMBO: "combo",
  PORTION: "portion",
  STEAK: "steak",
  SEAFOOD: "seafood",
  SODA: "soda",
  BEER: "beer",
  ICE_CREAM: "icecream",
  ACAI: "acai",
};
const CATEGORY_TO_CODE = Object.fromEntries(Object.entries(CODE_TO_CATEGORY).map(([code, id]) => [id, code]));
const CATEGORY_IDS = new Set(DISH_CATEGORIES.map((category) => category.id));

export const PERIODS: [string, string][] = [
  ["morning", "Manhã"],
  ["afternoon", "Tarde"],
  ["night", "Noite"],
];
const ALL_PERIODS = PERIODS.map(([id]) => id);

/** The category a saved code stands for; a code that is a category id itself is taken as is. */
export function categoryOfCode(code: string): string | null {
  return CODE_TO_CATEGORY[code] ?? (CATEGORY_IDS.has(code) ? code : null);
}

export interface SegmentsForm {
  codes: string[];
  periods: Record<string, string[]>;
}

export function segmentsFormFromProfile(segments: SegmentPeriods[] | null | undefined): SegmentsForm {
  const list = (segments ?? []).filter((segment) => categoryOfCode(segment.code) !== null);
  return {
    codes: list.map((segment) => segment.code),
    periods: Object.fromEntries(list.map((segment) => [segment.code, segment.periods ?? ALL_PERIODS])),
  };
}

export function categoriesOf(form: SegmentsForm): string[] {
  return form.codes.map(categoryOfCode).filter((id): id is string => id !== null);
}

/** A new category selection: known codes keep their periods, new ones get the whole day. */
export function selectCategories(form: SegmentsForm, categories: string[]): SegmentsForm {
  const codes = categories
    .map((id) => form.codes.find((code) => categoryOfCode(code) === id) ?? CATEGORY_TO_CODE[id])
    .filter((code): code is string => Boolean(code));
  return {
    codes,
    periods: Object.fromEntries(codes.map((code) => [code, form.periods[code] ?? ALL_PERIODS])),
  };
}

export function togglePeriod(form: SegmentsForm, code: string, period: string): SegmentsForm {
  const current = form.periods[code] ?? ALL_PERIODS;
  const next = current.includes(period) ? current.filter((p) => p !== period) : [...current, period];
  return { ...form, periods: { ...form.periods, [code]: ALL_PERIODS.filter((p) => next.includes(p)) } };
}

export function segmentsBody(form: SegmentsForm): SegmentPeriods[] {
  return form.codes.map((code) => ({ code, periods: form.periods[code] ?? ALL_PERIODS }));
}
