import { render, waitFor } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../../api/types";
import {
  BluetoothPrinterProvider,
  resetBluetoothStartupForTests,
} from "../../printing/BluetoothPrinterProvider";
import { type FakeBridge, type Handler } from "../../printing/testing/fakeBridge";
import { useFakeBridge } from "../../printing/testing/useFakeBridge";
import { makeOrder } from "./testing/orders";

// The native calls one automatically accepted order costs, from its arrival with a poll to its
// move to "Em preparo", for each kind of default printer. The backend and the session are faked;
// the provider, the queue host, the dialog and the printing client are real.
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

const ok = () => null;
const notConnectedBt = () => ({ connected: false, deviceId: null, deviceName: null });
const serialPort = { path: "/dev/ttyUSB0", name: "Térmica", paperWidth: 80 };
const queue = { name: "XP80", displayName: "XP-80", paperWidth: 80 };
const btDevice = { id: "AA:BB", name: "MPT-II", paperWidth: 58 };

const printers: Record<string, Record<string, Handler>> = {
  serial: {
    print_get_prefs: () => ({ autoConnect: "usb" }),
    bt_get_preferred: () => null,
    bt_connection_status: notConnectedBt,
    cups_get_preferred: () => null,
    cups_list_printers: () => [],
    usb_get_preferred: () => serialPort,
    usb_set_preferred: ok,
    usb_connection_status: () => ({ connected: true, path: serialPort.path }),
    usb_printer_status: () => ({ status: "ok", paperNearEnd: false }),
    usb_print_raw: ok,
  },
  cups: {
    print_get_prefs: () => ({ autoConnect: "usb" }),
    bt_get_preferred: () => null,
    bt_connection_status: notConnectedBt,
    cups_get_preferred: () => queue,
    cups_set_preferred: ok,
    cups_list_printers: () => [{ ...queue, accepting: true }],
    cups_print_raw: ok,
    usb_get_preferred: () => null,
    usb_connection_status: () => ({ connected: false, path: null }),
  },
  bluetooth: {
    print_get_prefs: () => ({ autoConnect: "bluetooth" }),
    bt_get_preferred: () => btDevice,
    bt_set_preferred: ok,
    bt_list_devices: () => [{ id: btDevice.id, name: btDevice.name, connected: true }],
    bt_connection_status: () => ({ connected: true, deviceId: btDevice.id, deviceName: btDevice.name }),
    bt_printer_status: () => ({ status: "ok", paperNearEnd: false }),
    bt_print_raw: ok,
    cups_get_preferred: () => null,
    cups_list_printers: () => [],
    usb_get_preferred: () => null,
    usb_connection_status: () => ({ connected: false, path: null }),
  },
};

let statuses: Record<string, string> = {};
function Probe() {
  const { orders } = useOrders();
  useEffect(() => {
    statuses = Object.fromEntries(orders.map((order) => [order.id, order.status]));
  });
  return null;
}

const fakeBridge = useFakeBridge();
let bridge: FakeBridge;

beforeEach(() => {
  resetBluetoothStartupForTests();
  statuses = {};
  window.kuvariRuntimeConfig = { ordersPollMs: 200 } as typeof window.kuvariRuntimeConfig;
  localStorage.setItem("kuvari.active_auth_user_id", "u1");
  localStorage.setItem("kuvari.u.u1.orders_auto_accept", "1");
  backend.updateOrderStatus.mockImplementation(async (_rid, id, status) =>
    makeOrder(id, status as Order["status"]),
  );
});

afterEach(() => {
  delete window.kuvariRuntimeConfig;
  vi.clearAllMocks();
});

/** The commands, in order, from the poll that brings one order to its move after the ticket. */
async function callsForOneTicket(
  printer: string,
  overrides: Record<string, Handler> = {},
): Promise<string[]> {
  bridge = fakeBridge.install({ ...printers[printer], ...overrides });
  backend.listOrders.mockResolvedValue([]);
  render(
    <BluetoothPrinterProvider>
      <OrdersProvider>
        <Probe />
        <PrintQueueHost />
      </OrdersProvider>
    </BluetoothPrinterProvider>,
  );
  // Start-up (Bluetooth reconnection, first readiness check, first list) settles first.
  await waitFor(() => expect(backend.listOrders).toHaveBeenCalledTimes(2), { timeout: 3000 });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const from = bridge.calls.length;
  backend.listOrders.mockResolvedValue([makeOrder("o1")]);
  await waitFor(() => expect(statuses).toEqual({ o1: "preparing" }), { timeout: 4000 });
  return bridge.calls.slice(from).map((call) => call.command);
}

// The quick readiness check when the order heads the queue, the dialog's opening (preferences,
// Bluetooth state, wired check), the stored paper width, then the destination. The stored records
// and the queue list are read once per print; connection states are asked at every step.
// The readiness check lists the CUPS queues only when one is preferred; the opening's wired check
// lists them once.
const headCheck = [
  "bt_get_preferred",
  "bt_connection_status",
  "usb_get_preferred",
  "usb_connection_status",
  "cups_get_preferred",
];
const opening = ["print_get_prefs", "bt_connection_status", "usb_connection_status", "cups_list_printers"];

describe("native calls of one ticket", { timeout: 15_000 }, () => {
  it.each([
    ["serial", ["usb_set_preferred", "usb_connection_status", "usb_print_raw"]],
    ["cups", ["cups_set_preferred", "cups_print_raw"]],
    ["bluetooth", ["bt_set_preferred", "bt_connection_status", "bt_print_raw"]],
  ])("%s", async (printer, print) => {
    expect(await callsForOneTicket(printer)).toEqual([...headCheck, ...opening, ...print]);
  });
});

describe("a paper width that cannot be saved", { timeout: 15_000 }, () => {
  const fullDisk = () => {
    throw new Error("Sem espaço livre no disco.");
  };
  it.each([
    ["serial", "usb_set_preferred", "usb_print_raw"],
    ["cups", "cups_set_preferred", "cups_print_raw"],
    ["bluetooth", "bt_set_preferred", "bt_print_raw"],
  ])("%s still prints the ticket and moves the order on", async (printer, save, print) => {
    const calls = await callsForOneTicket(printer, { [save]: fullDisk });
    expect(calls).toContain(save);
    expect(calls.at(-1)).toBe(print);
  });
});
