import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useLayoutEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  BluetoothPrinterProvider,
  resetBluetoothStartupForTests,
  useBluetoothPrinter,
  type BluetoothPrinterState,
} from "./BluetoothPrinterProvider";
import { BluetoothConnectOverlay } from "./BluetoothConnectOverlay";
import { PrinterStartupRestore, resetPrinterStartupRestoreForTests } from "./PrinterStartupRestore";
import { deferred, rejectWith } from "./testing/fakeBridge";
import { useFakeBridge } from "./testing/useFakeBridge";

const fakeBridge = useFakeBridge();
const fake = fakeBridge.install;

beforeEach(() => {
  resetBluetoothStartupForTests();
  resetPrinterStartupRestoreForTests();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

let latest: BluetoothPrinterState | null = null;
function Probe() {
  const state = useBluetoothPrinter();
  // Layout effect: `latest` is up to date as soon as the rendered phase is.
  useLayoutEffect(() => {
    latest = state;
  });
  return <span data-testid="phase">{state.phase}</span>;
}

const phase = () => screen.getByTestId("phase").textContent;
const notConnected = { connected: false, deviceId: null, deviceName: null };

function renderProvider() {
  return render(
    <BluetoothPrinterProvider>
      <Probe />
      <BluetoothConnectOverlay />
    </BluetoothPrinterProvider>,
  );
}

describe("Bluetooth printer state", () => {
  it("is unsupported outside the app and fails loudly outside its provider", () => {
    renderProvider();
    expect(phase()).toBe("unsupported");
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<Probe />)).toThrow(
      "useBluetoothPrinter must be used within BluetoothPrinterProvider",
    );
  });

  it("connects the preferred printer at start-up when Bluetooth is the default", async () => {
    let connected = false;
    const b = fake({
      print_get_prefs: () => ({ autoConnect: "bluetooth" }),
      bt_list_devices: () => [],
      bt_get_preferred: () => ({ id: "AA", name: "Térmica" }),
      bt_connection_status: () =>
        connected ? { connected: true, deviceId: "AA", deviceName: "Térmica" } : notConnected,
      bt_connect: () => {
        connected = true;
        return null;
      },
    });
    renderProvider();
    await waitFor(() => expect(phase()).toBe("connected"));
    expect(latest).toMatchObject({ canPrint: true, deviceName: "Térmica", error: null });
    expect(b.callsOf("bt_connect")).toHaveLength(1);
  });

  it("runs the start-up once per page and waits for a late bridge", async () => {
    const first = renderProvider();
    expect(phase()).toBe("unsupported");
    const b = fake({
      print_get_prefs: () => ({ autoConnect: "none" }),
      bt_get_preferred: () => ({ id: "AA", name: "Térmica" }),
      bt_connection_status: () => notConnected,
    });
    // The status call comes before its result reaches the state: wait for the state.
    await waitFor(() => expect(latest?.deviceName).toBe("Térmica"), { timeout: 2000 });
    expect(b.callsOf("bt_connection_status")).toHaveLength(1);
    expect(phase()).toBe("idle");
    first.unmount();
    renderProvider();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(b.callsOf("print_get_prefs")).toHaveLength(1);
  });

  it("stays idle when a cancelled connect later succeeds", async () => {
    const pending = deferred<null>();
    const b = fake({
      print_get_prefs: () => ({ autoConnect: "bluetooth" }),
      bt_list_devices: () => [],
      bt_get_preferred: () => ({ id: "AA", name: "Térmica" }),
      bt_connection_status: () => notConnected,
      bt_connect: () => pending.promise,
      bt_disconnect: rejectWith("já desconectado"),
    });
    renderProvider();
    await waitFor(() => expect(b.callsOf("bt_connect")).toHaveLength(1));
    expect(phase()).toBe("connecting");
    // Nothing was read before the start-up connect, so no name yet.
    expect(screen.getByText("Conectando à impressora Bluetooth…")).toBeVisible();
    expect(screen.getByText("Você pode cancelar e continuar usando o app.")).toBeVisible();

    await userEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(phase()).toBe("idle");
    expect(b.callsOf("bt_disconnect")).toHaveLength(1);

    b.handlers.bt_connection_status = () => ({ connected: true, deviceId: "AA", deviceName: "Térmica" });
    await act(async () => {
      pending.resolve(null);
      await pending.promise;
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(phase()).toBe("idle");
    expect(screen.queryByText(/Conectando/)).toBeNull();
  });

  it("shows a failed connect, retries it and dismisses it", async () => {
    const b = fake({
      print_get_prefs: () => ({ autoConnect: "bluetooth" }),
      bt_list_devices: () => [],
      bt_get_preferred: () => ({ id: "AA", name: "Térmica" }),
      bt_connection_status: () => notConnected,
      bt_connect: rejectWith("Impressora fora de alcance"),
    });
    renderProvider();
    await waitFor(() => expect(phase()).toBe("error"));
    expect(screen.getByText("Falha ao conectar à impressora Bluetooth")).toBeVisible();
    expect(screen.getByText("Impressora fora de alcance")).toBeVisible();

    await userEvent.click(screen.getByRole("button", { name: "Tentar novamente" }));
    await waitFor(() => expect(b.callsOf("bt_connect")).toHaveLength(2));
    await waitFor(() => expect(phase()).toBe("error"));

    await userEvent.click(screen.getByRole("button", { name: "Fechar" }));
    expect(phase()).toBe("idle");
    expect(latest?.error).toBeNull();
    expect(screen.queryByText("Impressora fora de alcance")).toBeNull();
  });

  it("keeps a connecting phase when a refresh finds nothing connected", async () => {
    const pending = deferred<null>();
    fake({
      print_get_prefs: () => ({ autoConnect: "bluetooth" }),
      bt_list_devices: () => [],
      bt_get_preferred: () => ({ id: "AA", name: "Térmica" }),
      bt_connection_status: () => notConnected,
      bt_connect: () => pending.promise,
      bt_disconnect: () => null,
    });
    renderProvider();
    await waitFor(() => expect(phase()).toBe("connecting"));
    await act(() => latest!.refresh());
    expect(phase()).toBe("connecting");
    expect(
      screen.getByText("Tentando conectar em Térmica. Você pode cancelar e continuar usando o app."),
    ).toBeVisible();
    act(() => latest!.cancelConnect());
  });
});

describe("start-up restore of wired printers", () => {
  const wiredBridge = () =>
    fake({
      cups_list_printers: () => [],
      cups_get_preferred: () => null,
      print_get_prefs: () => ({ autoConnect: "usb" }),
      usb_get_preferred: () => ({ path: "/dev/ttyUSB0", name: "Térmica", paperWidth: 58 }),
      usb_connection_status: () => ({ connected: false, path: null, name: null }),
      usb_connect: () => ({ path: "/dev/ttyUSB0", name: "Térmica", paperWidth: 58 }),
    });

  it("reconnects the preferred serial port once per page", async () => {
    const b = wiredBridge();
    const first = render(<PrinterStartupRestore />);
    await waitFor(() => expect(b.callsOf("usb_connect")).toHaveLength(1));
    expect(b.callsOf("usb_connect")[0]).toEqual({ path: "/dev/ttyUSB0", name: "Térmica", paperWidth: 58 });
    expect(b.calls[0].command).toBe("cups_list_printers");
    first.unmount();
    render(<PrinterStartupRestore />);
    await new Promise((resolve) => setTimeout(resolve, 450));
    expect(b.callsOf("usb_connect")).toHaveLength(1);
  });

  it("does nothing when torn down before it starts", async () => {
    const b = wiredBridge();
    render(<PrinterStartupRestore />).unmount();
    await new Promise((resolve) => setTimeout(resolve, 450));
    expect(b.calls).toEqual([]);
  });

  it("leaves a connected port alone and goes on after a failed CUPS restore", async () => {
    const b = wiredBridge();
    b.handlers.cups_list_printers = rejectWith("CUPS parado");
    b.handlers.usb_connection_status = () => ({ connected: true, path: "/dev/ttyUSB0", name: "Térmica" });
    render(<PrinterStartupRestore />);
    await waitFor(() => expect(b.callsOf("usb_connection_status")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(b.callsOf("usb_connect")).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith("[cups] restore preferred failed:", expect.any(Error));
  });
});
