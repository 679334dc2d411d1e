// Dish categories, in the order every list and chip row shows them (menu, counter, profile).

export interface DishCategory {
  id: string;
  label: string;
}

export const DISH_CATEGORIES: readonly DishCategory[] = [
  { id: "combo", label: "Combo" },
  { id: "hamburger", label: "Hambúrguer" },
  { id: "pasta", label: "Massa" },
  { id: "portion", label: "Porção" },
  { id: "steak", label: "Churrasco" },
  { id: "mineiro", label: "Comida Mineira" },
  { id: "japoneses", label: "Japonês" },
  { id: "seafood", label: "Frutos do Mar" },
  { id: "soda", label: "Refrigerante" },
  { id: "beer", label: "Bebida" },
  { id: "icecream", label: "Sorverte" },
  { id: "acai", label: "Açai" },
  { id: "dessert", label: "Sobremesa" },
  { id: "coffee", label: "Café" },
];

export function categoryOf(id: string): DishCategory | null {
  return DISH_CATEGORIES.find((category) => category.id === id) ?? null;
}
