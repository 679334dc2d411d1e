import { describe, expect, it } from "vitest";
import { interpretEscPos, type PaperLine, type PaperRow } from "../escpos/interpreter";
import { encodeTicket, type TicketData, type TicketItem } from "../ticket";
import { routeTicket } from "./routing";
import type { Station } from "./stations";

process.env.TZ = "America/Sao_Paulo";

const item = (name: string, lineTotal: number, extra: Partial<TicketItem> = {}): TicketItem => ({
  quantity: 1,
  name,
  lineTotal,
  note: "",
  choices: [],
  addons: [],
  ...extra,
});

const burger = item("X-Burguer", 30, { choices: ["Ponto: bem passado"], note: "Sem cebola" });
const beer = item("Cerveja", 12, { addons: ["Copo: gelado x2"] });
const soda = item("Refrigerante", 6);
const pudding = item("Pudim", 9);

const ticket = (items: TicketItem[]): TicketData => ({
  restaurantName: "Cantina",
  orderNumber: 7,
  orderCode: "",
  customer: "Ana",
  customerPhone: "",
  customerAddress: "",
  paymentMethodLabel: "Pix",
  changeFor: null,
  issuedAt: "2026-08-18T15:04:00Z",
  deliveryFee: 5,
  total: items.reduce((sum, entry) => sum + entry.lineTotal, 5),
  items,
});

const dishIds = new Map<TicketItem, string>([
  [burger, "d-burger"],
  [beer, "d-beer"],
  [soda, "d-soda"],
  [pudding, "d-pudding"],
]);
const categories = new Map([
  ["d-burger", "hamburger"],
  ["d-beer", "beer"],
  ["d-soda", "soda"],
  // d-pudding: a dish the menu no longer lists
]);

const kitchen: Station = { name: "Cozinha", copies: 1, categories: [] };
const bar: Station = {
  name: "Bar",
  destination: { transport: "cups", target: "Bar" },
  copies: 1,
  categories: ["beer", "soda"],
};
const desserts: Station = {
  name: "Doces",
  destination: { transport: "bluetooth" },
  copies: 2,
  categories: ["dessert"],
};

const lines = (rows: PaperRow[]) =>
  rows.filter((row): row is PaperLine => row.kind === "line").map((row) => row.text.trim());

/** Each station's ticket as the paper shows it, with its copies. */
function paperOf(items: TicketItem[], stations: Station[]) {
  const routes = routeTicket(
    ticket(items),
    items.map((entry) => dishIds.get(entry) ?? ""),
    stations,
    categories,
  );
  return routes.map((route) => ({
    station: route.station.name,
    copies: route.copies,
    lines: lines(interpretEscPos(encodeTicket(route.ticket, { marks: route.marks }), 48)),
  }));
}

describe("routing an order to its stations", () => {
  it.each([
    {
      label: "one station: the ticket of before, unmarked",
      items: [burger, beer],
      stations: [kitchen],
      expected: [{ station: "Cozinha", items: ["X-Burguer", "Cerveja"], totals: true, named: false }],
    },
    {
      label: "dish and drink: each to its station, totals on the kitchen's",
      items: [burger, beer, soda],
      stations: [kitchen, bar],
      expected: [
        { station: "Cozinha", items: ["X-Burguer"], totals: true, named: true },
        { station: "Bar", items: ["Cerveja", "Refrigerante"], totals: false, named: true },
      ],
    },
    {
      label: "a dish of no claimed category and an unknown dish go to the first station",
      items: [pudding, beer, burger],
      stations: [kitchen, bar, desserts],
      expected: [
        { station: "Cozinha", items: ["Pudim", "X-Burguer"], totals: true, named: true },
        { station: "Bar", items: ["Cerveja"], totals: false, named: true },
      ],
    },
    {
      label: "only the bar's items: one ticket, which then carries the totals",
      items: [beer, soda],
      stations: [kitchen, bar],
      expected: [{ station: "Bar", items: ["Cerveja", "Refrigerante"], totals: true, named: true }],
    },
    {
      label: "no items at all: the first station still prints",
      items: [],
      stations: [kitchen, bar],
      expected: [{ station: "Cozinha", items: [], totals: true, named: true }],
    },
  ])("$label", ({ items, stations, expected }) => {
    const papers = paperOf(items, stations);
    expect(papers.map((paper) => paper.station)).toEqual(expected.map((entry) => entry.station));
    const everything = ["X-Burguer", "Cerveja", "Refrigerante", "Pudim"];
    papers.forEach((paper, at) => {
      const want = expected[at];
      const printed = everything.filter((name) => paper.lines.some((line) => line.startsWith(`1x ${name}`)));
      expect(printed.sort()).toEqual([...want.items].sort());
      expect(paper.lines.some((line) => line.startsWith("TOTAL"))).toBe(want.totals);
      expect(paper.lines.includes("Pagamento: Pix")).toBe(want.totals);
      expect(paper.lines[2] === paper.station).toBe(want.named);
      expect(paper.lines.slice(0, 2)).toEqual(["Cantina", "Comanda #7"]);
    });
  });

  it("keeps each item's choices, add-ons and note with it, and the whole order's totals", () => {
    const [food, drinks] = paperOf([burger, beer], [kitchen, bar]);
    expect(food.lines).toEqual(
      expect.arrayContaining([
        "Ponto: bem passado",
        "Obs: Sem cebola",
        "Subtotal                                   42,00",
      ]),
    );
    expect(food.lines).not.toContain("Copo: gelado x2");
    expect(drinks.lines).toContain("Copo: gelado x2");
    expect(drinks.lines.some((line) => line.startsWith("Subtotal"))).toBe(false);
  });

  it("gives each station its copies, between 1 and 3", () => {
    const routes = routeTicket(
      ticket([burger, pudding]),
      ["d-burger", "d-x"],
      [
        { ...kitchen, copies: 5 },
        { ...desserts, categories: ["hamburger"] },
      ],
      categories,
    );
    expect(routes.map((route) => [route.station.name, route.copies])).toEqual([
      ["Cozinha", 3],
      ["Doces", 2],
    ]);
  });

  it("leaves the one station's ticket byte for byte as before", () => {
    const order = ticket([burger, beer]);
    const [route] = routeTicket(order, ["d-burger", "d-beer"], [{ ...kitchen, name: "Salão" }], categories);
    expect(encodeTicket(route.ticket, { marks: route.marks })).toEqual(encodeTicket(order));
  });
});
