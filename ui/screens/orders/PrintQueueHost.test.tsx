import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../../api/types";
import {
  BluetoothPrinterProvider,
  resetBluetoothStartupForTests,
} from "../../printing/BluetoothPrinterProvider";
import { readPrintStatus } from "../../printing/printStatus";
import { rejectWith, type FakeBridge } from "../../printing/testing/fakeBridge";
import { useFakeBridge } from "../../printing/testing/useFakeBridge";
import { encodeTicket, ticketFromOrder } from "../../printing/ticket";
import { makeOrder } from "./testing/orders";

// The backend and the session are faked; the printing client, the dialog and the ticket are real,
// over a fake native bridge with a serial printer on /dev/ttyUSB0.
const backend = vi.hoisted(() => ({
  listOrders: vi.fn<(rid: string) => Promise<Order[]>>(),
  updateOrderStatus: vi.fn<(rid: string, id: string, status: string) => Promise<Order>>(),
  cancelOrder: vi.fn(),
  createOrder: vi.fn(),
}));
vi.mock("../../api/orders", () => backend);
vi.mock("./tone", () => ({ playNewOrderTone: vi.fn() }));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1" }),
}));
vi.mock("../../session/SessionScopeProvider", () => ({
  useSessionScope: () => ({ authUserId: "u1", ready: true }),
}));

const { OrdersProvider, useOrders } = await import("./OrdersProvider");
const { PrintQueueHost } = await import("./PrintQueueHost");

const fakeBridge = useFakeBridge();
let bridge: FakeBridge;
const port = { path: "/dev/ttyUSB0", name: "Térmica", paperWidth: 80 };

function serialPrinter(print: (args: Record<string, unknown>) => unknown) {
  return fakeBridge.install({
    print_get_prefs: () => ({ autoConnect: "usb" }),
    bt_get_preferred: () => null,
    bt_connection_status: () => ({ connected: false, deviceId: null, deviceName: null }),
    cups_get_preferred: () => null,
    cups_list_printers: () => [],
    usb_get_preferred: () => port,
    usb_set_preferred: () => null,
    usb_connection_status: () => ({ connected: true, path: port.path }),
    usb_printer_status: () => ({ status: "ok", paperNearEnd: false }),
    usb_print_raw: print,
  });
}

let statuses: Record<string, string> = {};
function Probe() {
  const { orders } = useOrders();
  useEffect(() => {
    statuses = Object.fromEntries(orders.map((order) => [order.id, order.status]));
  });
  return null;
}

function renderHost() {
  return render(
    <BluetoothPrinterProvider>
      <OrdersProvider>
        <Probe />
        <PrintQueueHost />
      </OrdersProvider>
    </BluetoothPrinterProvider>,
  );
}

beforeEach(() => {
  resetBluetoothStartupForTests();
  statuses = {};
  localStorage.setItem("kuvari.active_auth_user_id", "u1");
  localStorage.setItem("kuvari.u.u1.orders_auto_accept", "1");
  backend.updateOrderStatus.mockImplementation(async (_rid, id, status) =>
    makeOrder(id, status as Order["status"]),
  );
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe("print queue host", { timeout: 15_000 }, () => {
  it("prints each queued order silently, in turn, and accepts it only after its ticket", async () => {
    const printed: number[][] = [];
    bridge = serialPrinter(({ bytes }) => {
      // The order must still be pending while its ticket is on its way.
      expect(Object.values(statuses).filter((status) => status === "preparing")).toHaveLength(printed.length);
      printed.push(bytes as number[]);
      return null;
    });
    const first = makeOrder("o1");
    const second = makeOrder("o2");
    backend.listOrders.mockResolvedValue([first, second]);
    renderHost();

    await waitFor(() => expect(statuses).toEqual({ o1: "preparing", o2: "preparing" }));
    expect(printed).toEqual([
      Array.from(encodeTicket(ticketFromOrder(first), { paperWidth: 80 })),
      Array.from(encodeTicket(ticketFromOrder(second), { paperWidth: 80 })),
    ]);
    expect(readPrintStatus("r1")).toEqual({ o1: true, o2: true });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("hands a failed silent print to the operator; closing keeps the order pending and unmarked for retries", async () => {
    bridge = serialPrinter(rejectWith("Porta serial ocupada."));
    backend.listOrders.mockResolvedValue([makeOrder("o1")]);
    renderHost();

    const alert = await screen.findByRole("alertdialog", {}, { timeout: 4000 });
    expect(alert).toHaveTextContent("Porta serial ocupada.");
    expect(readPrintStatus("r1")).toEqual({ o1: false });
    await userEvent.click(screen.getByRole("button", { name: "Entendi" }));
    const close = screen
      .getAllByRole("button", { name: "Fechar" })
      .find((button) => button.textContent === "Fechar");
    await userEvent.click(close!);

    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(statuses).toEqual({ o1: "pending" });
    expect(backend.updateOrderStatus).not.toHaveBeenCalled();
    // Automatic acceptance leaves it alone on the next lists.
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    expect(bridge.callsOf("usb_print_raw")).toHaveLength(1);
    expect(readPrintStatus("r1")).toEqual({ o1: false });
  });

  it("keeps the dialog with the message when accepting fails after the ticket printed", async () => {
    bridge = serialPrinter(() => null);
    backend.updateOrderStatus.mockRejectedValue(new Error("Pedido já cancelado."));
    backend.listOrders.mockResolvedValue([makeOrder("o1")]);
    renderHost();

    const alert = await screen.findByRole("alertdialog", {}, { timeout: 4000 });
    expect(alert).toHaveTextContent("Pedido já cancelado.");
    expect(statuses).toEqual({ o1: "pending" });
    expect(readPrintStatus("r1")).toEqual({ o1: false });
  });
});
