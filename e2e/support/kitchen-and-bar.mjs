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
