import { describe, expect, it, onTestFinished, vi } from "vitest";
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
import { deferred } from "../testing/fakeBridge";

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

function plan(stations: Station[], printedBefore: string[] = [], ticket = order) {
  return {
    routes: routeTicket(
      ticket,
      ticket.items.map((_, at) => `d${at + 1}`),
      stations,
      categories,
    ),
    defaultWidth: 80 as const,
    printedBefore: new Set(printedBefore),
    clock: "21:05",
    defaultDevice: "serial:/dev/ttyUSB0",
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

  it("prints every station at once: the bar does not wait for the kitchen's printer", async () => {
    const jobs = new Map<string, ReturnType<typeof deferred<void>>>();
    const job = (name: string) => {
      const gate = deferred<void>();
      jobs.set(name, gate);
      return gate.promise;
    };
    const printing = printStations(plan([kitchen, bar]), {
      printDefault: () => job("default"),
      printTo: (destination) => job(destination.target ?? ""),
    });
    await vi.waitFor(() => expect([...jobs.keys()].sort()).toEqual(["/dev/pts/9", "default"]));
    jobs.get("/dev/pts/9")?.resolve();
    jobs.get("default")?.reject(new Error(PAPER_END_DURING));
    expect((await printing).map((outcome) => [outcome.name, outcome.ok])).toEqual([
      ["Cozinha", false],
      ["Bar", true],
    ]);
  });

  it("gives each printer one job at a time, in station order, backups included", async () => {
    const queueBar: StationDestination = { transport: "cups", target: "Bar" };
    const stations: Station[] = [
      { ...kitchen, backup: queueBar },
      { ...bar, destination: queueBar },
      { name: "Doces", destination: queueBar, copies: 1, categories: ["dessert"] },
      { name: "Salão", destination: { transport: "cups", target: "Salão" }, copies: 1, categories: ["soda"] },
    ];
    const ticket = { ...order, items: [...order.items, item("Pudim"), item("Suco")] };
    categories.set("d3", "dessert").set("d4", "soda");
    onTestFinished(() => {
      categories.delete("d3");
      categories.delete("d4");
    });
    const busy = new Map<string, number>();
    const most = new Map<string, number>();
    const log: string[] = [];
    let atOnce = 0;
    let mostAtOnce = 0;
    const job = async (device: string, station: string, fails = false) => {
      busy.set(device, (busy.get(device) ?? 0) + 1);
      most.set(device, Math.max(most.get(device) ?? 0, busy.get(device) ?? 0));
      mostAtOnce = Math.max(mostAtOnce, (atOnce += 1));
      log.push(`${device} ${station}`);
      // Other jobs get their chance to start meanwhile.
      for (let turn = 0; turn < 5; turn += 1) await Promise.resolve();
      busy.set(device, (busy.get(device) ?? 1) - 1);
      atOnce -= 1;
      if (fails) throw new Error(PAPER_END_BEFORE);
    };
    const outcomes = await printStations(plan(stations, [], ticket), {
      printDefault: () => job("default", "Cozinha", true),
      printTo: (destination, bytes) => job(destination.target ?? "", read(bytes)[2]),
    });
    expect(outcomes.map((outcome) => [outcome.name, outcome.ok, outcome.backupAfter])).toEqual([
      ["Cozinha", true, PAPER_END_BEFORE],
      ["Bar", true, null],
      ["Doces", true, null],
      ["Salão", true, null],
    ]);
    expect(Object.fromEntries(most)).toEqual({ default: 1, Bar: 1, Salão: 1 });
    expect(mostAtOnce).toBe(3);
    expect(log.filter((entry) => entry.startsWith("Bar "))).toEqual(["Bar Bar", "Bar Doces", "Bar Cozinha"]);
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
