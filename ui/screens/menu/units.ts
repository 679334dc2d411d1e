// Measuring units of ingredients and add-ons, in the order the pickers show them.

export const UNITS = ["mg", "g", "kg", "ml", "L", "un"] as const;
