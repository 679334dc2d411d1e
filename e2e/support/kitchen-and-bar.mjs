import { orderBody } from "./storefront-orders.mjs";

// Two kitchen stations shared by the stations end-to-end test and the order-to-paper bench: the
// kitchen on the default printer with a "Reserva" queue as its backup, and a "Bar" queue taking drinks.
export const KITCHEN_AND_BAR = [
  {
    name: "Cozinha",
    copies: 1,
    categories: [],
    backup: { transport: "cups", target: "Reserva" },
  },
  {
    name: "Bar",
    destination: { transport: "cups", target: "Bar" },
    paperWidth: 58,
    copies: 1,
    categories: ["beer", "soda"],
  },
];

/** The storefront body of an order of one burger and one beer: one ticket for each station. */
export function dishAndDrinkOrder(storefront, customer) {
  const { burger, beer } = dishAndDrink(storefront);
  const body = orderBody({ ...storefront, dishes: [burger] }, { customer });
  body.items.push({ dish_id: beer.id, quantity: 1, note: "", choice_option_ids: [], addons: [] });
  return { body, burger, beer };
}

/** The demo menu's burger and beer. */
export function dishAndDrink(storefront) {
  const burger = storefront.dishes.find((dish) => dish.category === "hamburger");
  const beer = storefront.dishes.find((dish) => dish.category === "beer");
  if (!burger || !beer) throw new Error("the demo menu has no hamburger or no beer");
  return { burger, beer };
}
