import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../api/types";
import { BluetoothPrinterProvider, resetBluetoothStartupForTests } from "./BluetoothPrinterProvider";
import { BT_REFRESH_LIMIT_MS, PrintOrderDialog, type PrintOrderDialogProps } from "./PrintOrderDialog";
import { encodeTicket, ticketFromOrder } from "./ticket";
import { deferred, rejectWith, type FakeBridge, type Handler } from "./testing/fakeBridge";
import { useFakeBridge } from "./testing/useFakeBridge";

const fakeBridge = useFakeBridge();

beforeAll(() => {
  // Radix Select relies on pointer capture and scrolling, which jsdom lacks.
  Object.assign(Element.prototype, {
    hasPointerCapture: () => false,
    releasePointerCapture: () => undefined,
    scrollIntoView: () => undefined,
  });
});

beforeEach(() => {
  resetBluetoothStartupForTests();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

const order: Order = {
  id: "o-1",
  number: 12,
  code: "A12",
  releasedAt: "2026-08-18T15:04:00Z",
  status: "pending",
  items: [
    {
      id: "i1",
      dishId: "d1",
      name: "Pizza",
      quantity: 1,
      unitPrice: 30,
      note: "",
      lineTotal: 30,
      choices: [],
      addons: [],
    },
  ],
  total: 35,
  deliveryFee: 5,
  restaurantTradeName: "Cantina",
  customer: "Ana",
  customerPhone: "",
  customerAddress: "",
  paymentMethodCode: "PIX",
  paymentMethodLabel: "",
  changeCents: null,
  cancelReason: "",
  cancelNote: "",
  motoboyId: null,
  motoboyName: "",
  motoboyPhone: "",
};

const bytesAt = (paperWidth: number) => Array.from(encodeTicket(ticketFromOrder(order), { paperWidth }));

const btConnected = { connected: true, deviceId: "AA", deviceName: "Térmica BT" };
const btDisconnected = { connected: false, deviceId: null, deviceName: null };
const serialConnected = { connected: true, path: "/dev/ttyUSB0", name: "Térmica USB" };
const serialDisconnected = { connected: false, path: null, name: null };

interface Printers {
  autoConnect?: string;
  bluetooth?: "connected" | "disconnected" | "none";
  serial?: "connected" | "disconnected" | "none";
}

// A desktop app with the given printers; every command a scenario may use.
function printerBridge({ autoConnect = "none", bluetooth = "none", serial = "none" }: Printers) {
  const handlers: Record<string, Handler> = {
    print_get_prefs: () => ({ autoConnect }),
    bt_list_devices: () => [],
    bt_get_preferred: () => (bluetooth === "none" ? null : { id: "AA", name: "Térmica BT", paperWidth: 58 }),
    bt_connection_status: () => (bluetooth === "connected" ? btConnected : btDisconnected),
    cups_get_preferred: () => null,
    cups_list_printers: () => [],
    usb_get_preferred: () =>
      serial === "none" ? null : { path: "/dev/ttyUSB0", name: "Térmica USB", paperWidth: 80 },
    usb_connection_status: () => (serial === "connected" ? serialConnected : serialDisconnected),
  };
  return fakeBridge.install(handlers);
}

function renderDialog(props: Partial<PrintOrderDialogProps> = {}) {
  const callbacks = {
    onOpenChange: vi.fn(),
    onPrintSuccess: vi.fn(async () => undefined),
    onRequireInteractive: vi.fn(),
  };
  const view = (extra: Partial<PrintOrderDialogProps>) => (
    <BluetoothPrinterProvider>
      <PrintOrderDialog order={order} open {...callbacks} {...props} {...extra} />
    </BluetoothPrinterProvider>
  );
  const result = render(view({}));
  return { ...callbacks, rerender: (extra: Partial<PrintOrderDialogProps>) => result.rerender(view(extra)) };
}

const printCommands = (b: FakeBridge) =>
  b.calls
    .map((call) => call.command)
    .filter((command) =>
      /^(bt_print_raw|usb_print_raw|cups_print_raw|usb_connect|bt_connect)$/.test(command),
    );

async function choose(label: string, option: string) {
  await userEvent.click(screen.getByRole("combobox", { name: label }));
  await userEvent.click(await screen.findByRole("option", { name: option }));
}

describe("silent automatic print", () => {
  it.each([
    ["usb", "wired-native", ["usb_print_raw"]],
    ["none", "bluetooth-native", ["bt_print_raw"]],
    ["bluetooth", "bluetooth-native", ["bt_print_raw"]],
  ])("with default %s and both printers ready goes to %s", async (autoConnect, destination, expected) => {
    const b = printerBridge({ autoConnect, bluetooth: "connected", serial: "connected" });
    Object.assign(b.handlers, {
      bt_print_raw: () => null,
      bt_set_preferred: () => null,
      usb_print_raw: () => null,
      usb_set_preferred: () => null,
    });
    const dialog = renderDialog({ autoPrint: true, silent: true });
    await waitFor(() => expect(dialog.onOpenChange).toHaveBeenCalledWith(false));
    expect(printCommands(b)).toEqual(expected);
    expect(dialog.onPrintSuccess).toHaveBeenCalledTimes(1);
    expect(dialog.onRequireInteractive).not.toHaveBeenCalled();
    expect(screen.queryByRole("dialog")).toBeNull();
    // The app's log gets the outcome (the native side adds the bytes and the printer's state).
    const width = expected[0] === "usb_print_raw" ? 80 : 58;
    expect(b.logLines).toEqual([
      {
        tag: "print",
        message: `comanda do pedido #12 (${destination}, ${width} mm, automática): impressa`,
        level: "info",
      },
    ]);
    if (expected[0] === "usb_print_raw") {
      expect(b.callsOf("usb_print_raw")).toEqual([{ path: "/dev/ttyUSB0", bytes: bytesAt(80) }]);
    } else {
      // The Bluetooth printer's own width is used and stored back.
      expect(b.callsOf("bt_print_raw")).toEqual([{ bytes: bytesAt(58) }]);
      expect(b.callsOf("bt_set_preferred")).toEqual([
        { device: { id: "AA", name: "Térmica BT", paperWidth: 58 } },
      ]);
    }
  });

  it("waits while the Bluetooth printer connects, then prints", async () => {
    const connecting = deferred<null>();
    let connected = false;
    const b = printerBridge({ autoConnect: "bluetooth", bluetooth: "disconnected", serial: "disconnected" });
    Object.assign(b.handlers, {
      bt_connection_status: () => (connected ? btConnected : btDisconnected),
      bt_connect: () => connecting.promise,
      bt_print_raw: () => null,
      bt_set_preferred: () => null,
    });
    const dialog = renderDialog({ autoPrint: true, silent: true });
    await waitFor(() => expect(b.callsOf("bt_connect")).toHaveLength(1));
    await waitFor(() => expect(b.callsOf("usb_connection_status").length).toBeGreaterThan(0));
    await act(() => new Promise((resolve) => setTimeout(resolve, 30)));
    expect(dialog.onRequireInteractive).not.toHaveBeenCalled();
    expect(b.callsOf("bt_print_raw")).toEqual([]);

    connected = true;
    await act(async () => connecting.resolve(null));
    await waitFor(() => expect(b.callsOf("bt_print_raw")).toHaveLength(1));
    await waitFor(() => expect(dialog.onOpenChange).toHaveBeenCalledWith(false));
    expect(dialog.onRequireInteractive).not.toHaveBeenCalled();
  });

  it("decides without the Bluetooth state once its refresh has not answered for 5 s", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const b = printerBridge({ autoConnect: "usb", bluetooth: "connected", serial: "connected" });
      Object.assign(b.handlers, {
        bt_connection_status: () => new Promise(() => undefined),
        usb_set_preferred: () => null,
        usb_print_raw: () => null,
      });
      const dialog = renderDialog({ autoPrint: true, silent: true });
      await waitFor(() => expect(b.callsOf("usb_connection_status").length).toBeGreaterThan(0));
      await act(() => vi.advanceTimersByTimeAsync(BT_REFRESH_LIMIT_MS - 100));
      expect(printCommands(b)).toEqual([]);
      await act(() => vi.advanceTimersByTimeAsync(200));
      await waitFor(() => expect(dialog.onOpenChange).toHaveBeenCalledWith(false));
      expect(printCommands(b)).toEqual(["usb_print_raw"]);
      expect(dialog.onRequireInteractive).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it("hands the order back without calling any destination when no printer is ready", async () => {
    const b = printerBridge({ autoConnect: "usb", bluetooth: "disconnected", serial: "disconnected" });
    const dialog = renderDialog({ autoPrint: true, silent: true });
    await waitFor(() => expect(dialog.onRequireInteractive).toHaveBeenCalled());
    await act(() => new Promise((resolve) => setTimeout(resolve, 30)));
    expect(printCommands(b)).toEqual([]);
    expect(dialog.onPrintSuccess).not.toHaveBeenCalled();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("hands a failed silent print back with the destination's message", async () => {
    const b = printerBridge({ autoConnect: "usb", serial: "connected" });
    Object.assign(b.handlers, {
      usb_set_preferred: () => null,
      usb_print_raw: rejectWith("Impressora sem papel"),
    });
    const dialog = renderDialog({ autoPrint: true, silent: true });
    await waitFor(() => expect(dialog.onRequireInteractive).toHaveBeenCalled());
    expect(await screen.findByRole("alertdialog")).toHaveTextContent("Impressora sem papel");
    expect(screen.getByText("Não foi possível imprimir")).toBeVisible();
    expect(dialog.onPrintSuccess).not.toHaveBeenCalled();
    expect(dialog.onOpenChange).not.toHaveBeenCalled();
    expect(b.logLines).toEqual([
      {
        tag: "print",
        message: "comanda do pedido #12 (wired-native, 80 mm, automática): falhou: Impressora sem papel",
        level: "warn",
      },
    ]);
  });

  it("reports a print whose follow-up failed and keeps the dialog open", async () => {
    const b = printerBridge({ autoConnect: "usb", serial: "connected" });
    Object.assign(b.handlers, { usb_set_preferred: () => null, usb_print_raw: () => null });
    const dialog = renderDialog({ autoPrint: true });
    dialog.onPrintSuccess.mockRejectedValueOnce(new Error(""));
    await waitFor(() => expect(dialog.onRequireInteractive).toHaveBeenCalled());
    expect(await screen.findByRole("alertdialog")).toHaveTextContent(
      "Impressão ok, mas falhou ao mover o pedido para Em preparo.",
    );
    expect(dialog.onOpenChange).not.toHaveBeenCalled();
    expect(b.logLines.map((line) => line.message)).toEqual([
      "comanda do pedido #12 (wired-native, 80 mm, manual): impressa, mas: Impressão ok, mas falhou ao mover o pedido para Em preparo.",
    ]);
  });
});

// Radix menus are slow to drive in jsdom.
describe("interactive dialog", { timeout: 20_000 }, () => {
  it("shows the preview, the pending notice and the readiness of the default printer", async () => {
    printerBridge({ autoConnect: "usb", serial: "disconnected" });
    renderDialog();
    expect(screen.getByRole("heading", { name: "Imprimir comanda" })).toBeVisible();
    expect(
      screen.getByText(/O pedido só vai para Em preparo depois que a impressão concluir\./),
    ).toBeVisible();
    expect(screen.getByLabelText("Prévia da comanda").textContent).toContain("Comanda #12");
    expect(
      await screen.findByText(
        "Nenhuma fila USB do sistema preferida. Em Loja > Impressão > USB, adicione a fila ou marque a preferida (com uma única fila isso é automático).",
      ),
    ).toBeVisible();
    expect(screen.getByRole("combobox", { name: "Destino" })).toHaveTextContent("USB (térmica)");
    expect(screen.getByRole("button", { name: "Imprimir" })).toBeDisabled();
  });

  it("keeps a destination picked by hand until the dialog closes", async () => {
    const prefs = deferred<{ autoConnect: string }>();
    const b = printerBridge({ serial: "connected" });
    b.handlers.print_get_prefs = () => prefs.promise;
    const dialog = renderDialog();
    await choose("Destino", "Baixar ESC/POS");
    await act(async () => prefs.resolve({ autoConnect: "usb" }));
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(screen.getByRole("combobox", { name: "Destino" })).toHaveTextContent("Baixar ESC/POS");
    expect(screen.getByRole("button", { name: "Baixar" })).toBeEnabled();

    dialog.rerender({ open: false });
    b.handlers.print_get_prefs = () => ({ autoConnect: "usb" });
    dialog.rerender({ open: true });
    await waitFor(() =>
      expect(screen.getByRole("combobox", { name: "Destino" })).toHaveTextContent("USB (térmica)"),
    );
  });

  it("never rewrites a preferred record when downloading or printing through the system", async () => {
    const b = printerBridge({ autoConnect: "bluetooth", bluetooth: "connected", serial: "connected" });
    const create = vi.fn(() => "blob:x");
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: vi.fn() });
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(() => undefined);
    const dialog = renderDialog();
    await waitFor(() =>
      expect(screen.getByRole("combobox", { name: "Destino" })).toHaveTextContent("Bluetooth (térmica)"),
    );
    await screen.findByText("Conectada: Térmica BT");

    await choose("Destino", "Impressora instalada");
    await choose("Largura do papel", "80 mm");
    expect(screen.queryByText("Salva como padrão desta impressora.")).toBeNull();
    await choose("Destino", "Baixar ESC/POS");
    await choose("Largura do papel", "58 mm");
    await userEvent.click(screen.getByRole("button", { name: "Baixar" }));
    await waitFor(() => expect(dialog.onPrintSuccess).toHaveBeenCalled());
    expect(create).toHaveBeenCalledTimes(1);
    const written = b.calls.filter((call) => call.command.endsWith("_set_preferred"));
    expect(written).toEqual([]);
    // A manual print keeps the dialog open for the operator to close.
    expect(dialog.onOpenChange).not.toHaveBeenCalled();
  });

  it("stores the width chosen for a Bluetooth print as that printer's default", async () => {
    const b = printerBridge({ autoConnect: "bluetooth", bluetooth: "connected" });
    Object.assign(b.handlers, { bt_set_preferred: () => null });
    renderDialog();
    await screen.findByText("Conectada: Térmica BT");
    expect(screen.getByRole("combobox", { name: "Largura do papel" })).toHaveTextContent("58 mm");
    expect(screen.getByText("Salva como padrão desta impressora.")).toBeVisible();
    await choose("Largura do papel", "80 mm");
    await waitFor(() =>
      expect(b.callsOf("bt_set_preferred")).toEqual([
        { device: { id: "AA", name: "Térmica BT", paperWidth: 80 } },
      ]),
    );
  });

  it("offers to connect a disconnected Bluetooth printer and waits for it", async () => {
    const connecting = deferred<null>();
    const b = printerBridge({ autoConnect: "none", bluetooth: "disconnected" });
    b.handlers.bt_connect = () => connecting.promise;
    renderDialog();
    expect(await screen.findByText("Impressora desconectada (Térmica BT).")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Tentar novamente" }));
    expect(await screen.findByText("Conectando à impressora Bluetooth (Térmica BT)…")).toBeVisible();
    expect(screen.getByRole("button", { name: /Aguardando Bluetooth…/ })).toBeDisabled();
    b.handlers.bt_connection_status = () => btConnected;
    await act(async () => connecting.resolve(null));
    expect(await screen.findByText("Conectada: Térmica BT")).toBeVisible();
    expect(screen.getByRole("button", { name: "Imprimir" })).toBeEnabled();
  });

  it("shows the empty preview without an order", () => {
    renderDialog({ order: null });
    expect(screen.getByText("Selecione um pedido para imprimir.")).toBeVisible();
    expect(screen.getByRole("button", { name: "Imprimir" })).toBeDisabled();
  });
});
