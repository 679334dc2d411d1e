import { describe, expect, it } from "vitest";
import { interpretEscPos, type PaperLine, type PaperRow } from "../escpos/interpreter";
import type { TicketData, TicketItem } from "../ticket";
import { routeTicket } from "./routing";
import {
  failedStationsMessage,
  printerTookTicket,
  printStations,
  reprintClock,
  stationBytes,
  type StationPrinters,
} from "./stationPrint";
import type { Station, StationDestination } from "./stations";

const item = (name: string): TicketItem => ({
  quantity: 1,
  name,
  lineTotal: 10,
  note: "",
  choices: [],
  addons: [],
});
const order: TicketData = {
  restaurantName: "Cantina",
  orderNumber: 7,
  orderCode: "",
  customer: "Ana",
  customerPhone: "",
  customerAddress: "",
  paymentMethodLabel: "Pix",
  changeFor: null,
  issuedAt: "não é data",
  deliveryFee: 0,
  total: 20,
  items: [item("X-Burguer"), item("Cerveja")],
};
const categories = new Map([
  ["d1", "hamburger"],
  ["d2", "beer"],
]);

const reserve: StationDestination = { transport: "cups", target: "Reserva" };
const kitchen: Station = { name: "Cozinha", copies: 1, categories: [], backup: reserve };
const bar: Station = {
  name: "Bar",
  destination: { transport: "serial", target: "/dev/pts/9" },
  paperWidth: 58,
  copies: 1,
  categories: ["beer"],
};

const PAPER_END_BEFORE = "Impressora sem papel. Troque a bobina e tente de novo.";
const PAPER_END_DURING = "O papel acabou durante a impressão. Troque a bobina e imprima de novo.";

/** Printers that keep what they were sent, by name; a failing one throws its message. */
function printers(failing: Record<string, string | undefined> = {}) {
  const paper: Record<string, Uint8Array[]> = {};
  const take = async (name: string, bytes: Uint8Array) => {
    if (failing[name]) throw new Error(failing[name]);
    (paper[name] ??= []).push(bytes);
  };
  const fake: StationPrinters = {
    printDefault: (ticket, { paperWidth, marks, copies }) =>
      take("default", stationBytes(ticket, paperWidth, marks, copies)),
    printTo: (destination, bytes) => take(destination.target ?? "bluetooth", bytes),
  };
  return { fake, paper };
}

const read = (bytes: Uint8Array, columns = 48) =>
  interpretEscPos(bytes, columns)
    .filter((row: PaperRow): row is PaperLine => row.kind === "line")
    .map((row) => row.text.trim());
const cuts = (bytes: Uint8Array) => interpretEscPos(bytes, 48).filter((row) => row.kind === "cut").length;

function plan(stations: Station[], printedBefore: string[] = []) {
  return {
    routes: routeTicket(order, ["d1", "d2"], stations, categories),
    defaultWidth: 80 as const,
    printedBefore: new Set(printedBefore),
    clock: "21:05",
  };
}

describe("printing an order on its stations", () => {
  it("puts each station's ticket on its own printer, at its own width", async () => {
    const { fake, paper } = printers();
    const outcomes = await printStations(plan([kitchen, bar]), fake);
    expect(outcomes.map((outcome) => [outcome.name, outcome.ok, outcome.backupAfter])).toEqual([
      ["Cozinha", true, null],
      ["Bar", true, null],
    ]);
    expect(Object.keys(paper).sort()).toEqual(["/dev/pts/9", "default"]);
    const food = read(paper.default[0]);
    const drinks = read(paper["/dev/pts/9"][0], 32);
    expect(food.slice(0, 3)).toEqual(["Cantina", "Comanda #7", "Cozinha"]);
    expect(food.some((line) => line.startsWith("1x Cerveja"))).toBe(false);
    expect(drinks.slice(0, 3)).toEqual(["Cantina", "Comanda #7", "Bar"]);
    expect(drinks.some((line) => line.startsWith("1x Cerveja"))).toBe(true);
    expect(drinks).toContain("-".repeat(32));
  });

  it.each([
    {
      label: "refused before printing: the backup prints it, marked",
      failing: { default: PAPER_END_BEFORE },
      ok: true,
      onBackup: 1,
    },
    {
      label: "unreachable: the backup prints it",
      failing: { default: "A porta /dev/ttyUSB0 não está disponível." },
      ok: true,
      onBackup: 1,
    },
    {
      label: "failed after the bytes went out: never printed twice",
      failing: { default: PAPER_END_DURING },
      ok: false,
      onBackup: 0,
    },
    {
      label: "the backup fails too: both messages",
      failing: { default: PAPER_END_BEFORE, Reserva: "A fila CUPS 'Reserva' parou sem imprimir." },
      ok: false,
      onBackup: 0,
    },
  ])("kitchen printer $label", async ({ failing, ok, onBackup }) => {
    const { fake, paper } = printers(failing);
    const [food, drinks] = await printStations(plan([kitchen, bar]), fake);
    expect(food.ok).toBe(ok);
    expect(paper.Reserva?.length ?? 0).toBe(onBackup);
    if (onBackup) {
      expect(food.backupAfter).toBe(failing.default);
      expect(read(paper.Reserva[0]).slice(0, 4)).toEqual([
        "Cantina",
        "Comanda #7",
        "Cozinha",
        "Impressora reserva",
      ]);
    } else {
      expect(food.error).toContain(failing.default);
      expect(failedStationsMessage([food, drinks])).toBe(`Estação Cozinha: ${food.error}`);
    }
    // The other station never waits on, nor suffers from, the kitchen's printer.
    expect(drinks.ok).toBe(true);
    expect(paper["/dev/pts/9"]).toHaveLength(1);
  });

  it("a station without a backup reports its printer's message", async () => {
    const { fake } = printers({ "/dev/pts/9": PAPER_END_BEFORE });
    const outcomes = await printStations(plan([kitchen, bar]), fake);
    expect(failedStationsMessage(outcomes)).toBe(`Estação Bar: ${PAPER_END_BEFORE}`);
  });

  it("marks the reprint of a station that printed before, and prints the copies", async () => {
    const { fake, paper } = printers();
    await printStations(plan([kitchen, { ...bar, copies: 2 }], ["Bar"]), fake);
    expect(read(paper.default[0])[0]).toBe("Cantina");
    const drinks = paper["/dev/pts/9"][0];
    expect(read(drinks, 32)[0]).toBe("REIMPRESSÃO 21:05");
    expect(cuts(drinks)).toBe(2);
    expect(cuts(paper.default[0])).toBe(1);
  });

  it("tells a printer that took the ticket from one that did not", () => {
    expect(printerTookTicket(PAPER_END_DURING)).toBe(true);
    expect(
      printerTookTicket("A impressora entrou em erro durante a impressão. Verifique-a e imprima de novo."),
    ).toBe(true);
    expect(
      printerTookTicket(
        "O CUPS não respondeu se o ticket saiu na fila 'B': ele pode não ter sido impresso. Confira.",
      ),
    ).toBe(true);
    expect(printerTookTicket(PAPER_END_BEFORE)).toBe(false);
    expect(printerTookTicket("Tampa da impressora aberta. Feche a tampa e tente de novo.")).toBe(false);
    expect(reprintClock(new Date(2026, 0, 1, 9, 3))).toBe("09:03");
  });
});
