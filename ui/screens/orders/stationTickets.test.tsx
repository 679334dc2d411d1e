import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useEffect } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Dish, Order } from "../../api/types";
import {
  BluetoothPrinterProvider,
  resetBluetoothStartupForTests,
} from "../../printing/BluetoothPrinterProvider";
import { interpretEscPos, type PaperLine } from "../../printing/escpos/interpreter";
import { PrintOrderDialog } from "../../printing/PrintOrderDialog";
import { recordStationPrints } from "../../printing/printStatus";
import { resetStationNoticeForTests } from "../../printing/stations/stationNotice";
import {
  deferred,
  installFakeBridge,
  rejectWith,
  type FakeBridge,
  type Handler,
} from "../../printing/testing/fakeBridge";
import { makeOrder } from "./testing/orders";

// An order with a dish and a drink, automatically accepted on a computer with two kitchen
// stations: the kitchen on the default printer (a serial port), the bar on a CUPS queue.
const backend = vi.hoisted(() => ({
  listOrders: vi.fn<(rid: string) => Promise<Order[]>>(),
  updateOrderStatus: vi.fn<(rid: string, id: string, status: string) => Promise<Order>>(),
  cancelOrder: vi.fn(),
  createOrder: vi.fn(),
}));
const menu = vi.hoisted(() => ({ listDishes: vi.fn<(rid: string) => Promise<Dish[]>>() }));
vi.mock("../../api/orders", () => backend);
vi.mock("../../api/dishes", () => menu);
vi.mock("./tone", () => ({ playNewOrderTone: vi.fn() }));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1" }),
}));
vi.mock("../../session/SessionScopeProvider", () => ({
  useSessionScope: () => ({ authUserId: "u1", ready: true }),
}));

const { OrdersProvider, useOrders } = await import("./OrdersProvider");
const { PrintQueueHost } = await import("./PrintQueueHost");
const { PrinterNotice } = await import("./PrinterNotice");
const { BoardDialogsHost } = await import("./BoardDialogs");
const { UnprintedMarker } = await import("./UnprintedMarker");

const ok = () => null;
const port = { path: "/dev/ttyUSB0", name: "Térmica", paperWidth: 80 };
const stations = [
  { name: "Cozinha", copies: 1, categories: [], backup: { transport: "cups", target: "Reserva" } },
  {
    name: "Bar",
    destination: { transport: "cups", target: "Bar" },
    paperWidth: 58,
    copies: 1,
    categories: ["beer"],
  },
];
const PAPER_END = "Impressora sem papel. Troque a bobina e tente de novo.";

function printer(overrides: Record<string, Handler> = {}): Record<string, Handler> {
  return {
    print_get_prefs: () => ({ autoConnect: "usb", stations: true }),
    print_get_stations: () => stations,
    bt_get_preferred: () => null,
    bt_connection_status: () => ({ connected: false, deviceId: null, deviceName: null }),
    cups_get_preferred: () => null,
    cups_set_preferred: ok,
    cups_list_printers: () => [
      { name: "Bar", displayName: "Bar", accepting: true },
      { name: "Reserva", displayName: "Reserva", accepting: true },
    ],
    usb_get_preferred: () => port,
    usb_set_preferred: ok,
    usb_connection_status: () => ({ connected: true, path: port.path }),
    usb_printer_status: () => ({ status: "ok", paperNearEnd: false }),
    usb_print_raw: ok,
    cups_print_raw: ok,
    ...overrides,
  };
}

const order = makeOrder("o1", "pending", {
  items: [
    { ...makeOrder("o1").items[0], dishId: "d-burger", name: "X-Burger" },
    {
      ...makeOrder("o1").items[0],
      id: "o1-i2",
      dishId: "d-beer",
      name: "Cerveja",
      quantity: 1,
      lineTotal: 12,
    },
  ],
});
const dish = (id: string, category: string) => ({ id, category }) as Dish;

let statuses: Record<string, string> = {};
function Probe() {
  const { orders, isOrderUnprinted } = useOrders();
  useEffect(() => {
    statuses = Object.fromEntries(orders.map((entry) => [entry.id, entry.status]));
  });
  return (
    <BoardDialogsHost>
      {orders.map((entry) => isOrderUnprinted(entry.id) && <UnprintedMarker key={entry.id} order={entry} />)}
    </BoardDialogsHost>
  );
}

let bridge: FakeBridge;

beforeEach(() => {
  resetBluetoothStartupForTests();
  resetStationNoticeForTests();
  statuses = {};
  localStorage.clear();
  window.kuvariRuntimeConfig = { ordersPollMs: 200 } as typeof window.kuvariRuntimeConfig;
  localStorage.setItem("kuvari.active_auth_user_id", "u1");
  localStorage.setItem("kuvari.u.u1.orders_auto_accept", "1");
  backend.updateOrderStatus.mockImplementation(async (_rid, id, status) =>
    makeOrder(id, status as Order["status"]),
  );
  menu.listDishes.mockResolvedValue([dish("d-burger", "hamburger"), dish("d-beer", "beer")]);
});

afterEach(() => {
  bridge.assertNoUnexpectedCalls();
  bridge.remove();
  delete window.kuvariRuntimeConfig;
  vi.clearAllMocks();
});

function start(handlers: Record<string, Handler>) {
  bridge = installFakeBridge(handlers);
  backend.listOrders.mockResolvedValue([order]);
  render(
    <MemoryRouter>
      <BluetoothPrinterProvider>
        <OrdersProvider>
          <Probe />
          <PrintQueueHost />
          <PrinterNotice />
        </OrdersProvider>
      </BluetoothPrinterProvider>
    </MemoryRouter>,
  );
}

const paperOf = (args: Record<string, unknown>, columns: number) =>
  interpretEscPos(args.bytes as number[], columns)
    .filter((row): row is PaperLine => row.kind === "line")
    .map((row) => row.text.trim());

const printedOn = (command: string, key: string, value: string, columns: number) =>
  bridge
    .callsOf(command)
    .filter((args) => args[key] === value)
    .map((args) => paperOf(args, columns));

describe("an order on two kitchen stations", { timeout: 15_000 }, () => {
  it("puts each station's ticket on its printer and moves the order once both printed", async () => {
    const kitchenPrinting = deferred<null>();
    start(printer({ usb_print_raw: () => kitchenPrinting.promise }));
    // The bar prints while the kitchen's printer is still busy with its ticket.
    await waitFor(() => expect(printedOn("cups_print_raw", "queue", "Bar", 32)).toHaveLength(1), {
      timeout: 6000,
    });
    expect(statuses).toEqual({ o1: "pending" });
    kitchenPrinting.resolve(null);
    await waitFor(() => expect(statuses).toEqual({ o1: "preparing" }), { timeout: 6000 });
    const [kitchen] = printedOn("usb_print_raw", "path", port.path, 48);
    const [bar] = printedOn("cups_print_raw", "queue", "Bar", 32);
    expect(kitchen.slice(0, 3)).toEqual(["Pizzaria Centro", "Comanda #1", "Cozinha"]);
    expect(kitchen.some((line) => line.startsWith("2x X-Burger"))).toBe(true);
    expect(kitchen.some((line) => line.includes("Cerveja"))).toBe(false);
    expect(kitchen.some((line) => line.startsWith("TOTAL"))).toBe(true);
    expect(bar.slice(0, 3)).toEqual(["Pizzaria Centro", "Comanda #1", "Bar"]);
    expect(bar.some((line) => line.startsWith("1x Cerveja"))).toBe(true);
    expect(bar.some((line) => line.startsWith("TOTAL"))).toBe(false);
    expect(menu.listDishes).toHaveBeenCalledWith("r1");
    // The bar's queue never becomes the default printer's preferred queue.
    expect(bridge.callsOf("cups_print_raw").map((args) => [args.queue, args.keepPreferred])).toEqual([
      ["Bar", true],
    ]);
    expect(bridge.callsOf("cups_set_preferred")).toEqual([]);
  });

  it.each([
    { when: "the bar's queue is the only one", queues: ["Bar"], stored: null },
    {
      when: "the bar's queue was once taken for the default printer",
      queues: ["Bar", "Reserva"],
      stored: "Bar",
    },
  ])("keeps the kitchen's ticket on the kitchen's printer when $when", async ({ queues, stored }) => {
    start(
      printer({
        cups_list_printers: () => queues.map((name) => ({ name, displayName: name, accepting: true })),
        cups_get_preferred: () => (stored ? { name: stored, displayName: stored, paperWidth: 80 } : null),
      }),
    );
    await waitFor(() => expect(statuses).toEqual({ o1: "preparing" }), { timeout: 6000 });
    const [kitchen] = printedOn("usb_print_raw", "path", port.path, 48);
    expect(kitchen.slice(0, 3)).toEqual(["Pizzaria Centro", "Comanda #1", "Cozinha"]);
    expect(printedOn("cups_print_raw", "queue", "Bar", 32)).toHaveLength(1);
    // Only the bar's ticket went to a queue.
    expect(bridge.callsOf("cups_print_raw")).toHaveLength(1);
  });

  it("sends the kitchen's ticket to its backup when its printer is out of paper, and says so", async () => {
    start(printer({ usb_print_raw: rejectWith(PAPER_END) }));
    await waitFor(() => expect(statuses).toEqual({ o1: "preparing" }), { timeout: 6000 });
    const [backup] = printedOn("cups_print_raw", "queue", "Reserva", 48);
    expect(backup.slice(0, 4)).toEqual(["Pizzaria Centro", "Comanda #1", "Cozinha", "Impressora reserva"]);
    expect(printedOn("cups_print_raw", "queue", "Bar", 32)).toHaveLength(1);
    expect(screen.getByTestId("station-backup-notice").textContent).toContain(
      `Impressora da estação Cozinha falhou (${PAPER_END}) — as comandas dela vão para a impressora reserva.`,
    );
  });

  it("keeps the order pending, naming the station, when a station could not print", async () => {
    start(printer({ cups_print_raw: (args) => (args.queue === "Bar" ? Promise.reject(PAPER_END) : null) }));
    await screen.findByText(`Estação Bar: ${PAPER_END}`, {}, { timeout: 6000 });
    expect(statuses).toEqual({ o1: "pending" });
    // The board's mark names the station whose ticket is missing.
    const marker = await screen.findByTestId("unprinted-marker");
    expect(marker).toHaveAttribute("aria-label", "Comanda não impressa — estação Bar");
    expect(marker).toHaveTextContent("Bar");
    expect(backend.updateOrderStatus).not.toHaveBeenCalled();
    expect(printedOn("usb_print_raw", "path", port.path, 48)).toHaveLength(1);

    // "Imprimir" again prints only the station that failed; then the order moves on.
    bridge.handlers.cups_print_raw = ok;
    fireEvent.click(screen.getByRole("button", { name: "Entendi" }));
    fireEvent.click(await screen.findByRole("button", { name: "Imprimir" }));
    await waitFor(() => expect(statuses).toEqual({ o1: "preparing" }), { timeout: 6000 });
    expect(printedOn("usb_print_raw", "path", port.path, 48)).toHaveLength(1);
    const bar = printedOn("cups_print_raw", "queue", "Bar", 32);
    expect(bar).toHaveLength(2);
    expect(bar[1][0]).toBe("Pizzaria Centro");
    expect(screen.queryByTestId("unprinted-marker")).toBeNull();
  });

  it("marks every station's ticket as a reprint once it printed before", async () => {
    bridge = installFakeBridge(printer());
    recordStationPrints(order.id, ["Cozinha", "Bar"], new Date());
    render(
      <BluetoothPrinterProvider>
        <PrintOrderDialog
          order={{ ...order, status: "preparing" }}
          open
          onOpenChange={vi.fn()}
          restaurantId="r1"
        />
      </BluetoothPrinterProvider>,
    );
    expect(await screen.findByRole("region", { name: "Estação Bar" })).toBeTruthy();
    const button = await screen.findByRole("button", { name: "Imprimir" });
    await waitFor(() => expect(button.hasAttribute("disabled")).toBe(false));
    fireEvent.click(button);
    await waitFor(() => expect(bridge.callsOf("cups_print_raw")).toHaveLength(1));
    await waitFor(() => expect(bridge.callsOf("usb_print_raw")).toHaveLength(1));
    const [kitchen] = printedOn("usb_print_raw", "path", port.path, 48);
    const [bar] = printedOn("cups_print_raw", "queue", "Bar", 32);
    expect(kitchen[0]).toMatch(/^REIMPRESSÃO \d\d:\d\d$/);
    expect(bar[0]).toMatch(/^REIMPRESSÃO \d\d:\d\d$/);
  });
});
