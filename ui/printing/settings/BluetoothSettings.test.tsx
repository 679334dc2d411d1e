import { act, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BluetoothPrinterProvider, resetBluetoothStartupForTests } from "../BluetoothPrinterProvider";
import type { BtConnectionStatus, BtDevice, PreferredDevice } from "../bluetooth";
import { deferred, type FakeBridge } from "../testing/fakeBridge";
import { useFakeBridge } from "../testing/useFakeBridge";
import { encodeTicket, sampleTicket } from "../ticket";
import { BluetoothSettings } from "./BluetoothSettings";
import {
  SCAN_DURATION_MS,
  SCAN_LIST_INTERVAL_MS,
  useBluetoothSettings,
  type BluetoothSettingsModel,
} from "./useBluetoothSettings";

const printer: BtDevice = {
  id: "0a-1b-2c-3d-4e-5f",
  name: "InnerPrinter",
  paired: true,
  connected: false,
  rssi: -50,
  reachable: true,
  isLikelyThermal: true,
  score: 90,
};
const headset: BtDevice = {
  ...printer,
  id: "aa-bb-cc-dd-ee-01",
  name: "Fone",
  isLikelyThermal: false,
  score: 5,
};

// The native Bluetooth side as the section sees it: a list, one connection, one stored preferred device.
function bluetoothSide(initial: {
  devices?: BtDevice[];
  status?: BtConnectionStatus;
  preferred?: PreferredDevice | null;
}) {
  const side = {
    devices: initial.devices ?? [printer, headset],
    status: initial.status ?? { connected: false, deviceId: null, deviceName: null },
    preferred: initial.preferred ?? null,
  };
  const bridge = fakeBridge.install({
    print_get_prefs: () => ({ autoConnect: "none" }),
    bt_adapter_status: () => ({ powered: true, name: "hci0", platform: "linux" }),
    bt_list_devices: () => side.devices,
    bt_connection_status: () => side.status,
    bt_get_preferred: () => side.preferred,
    bt_set_preferred: ({ device }) => {
      side.preferred = device as PreferredDevice | null;
      return null;
    },
    bt_connect: ({ deviceId }) => {
      const device = side.devices.find((d) => d.id === deviceId);
      side.status = { connected: true, deviceId: String(deviceId), deviceName: device?.name ?? null };
      return null;
    },
    bt_print_raw: () => null,
    bt_scan_start: () => null,
    bt_scan_stop: () => null,
  });
  return { side, bridge };
}

const fakeBridge = useFakeBridge();
let bridge: FakeBridge | null = null;

beforeEach(() => {
  resetBluetoothStartupForTests();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const renderSection = () =>
  render(
    <BluetoothPrinterProvider>
      <BluetoothSettings />
    </BluetoothPrinterProvider>,
  );

const row = (id: string) => {
  const element = document.querySelector(`[data-device-id="${id}"]`);
  if (!(element instanceof HTMLElement)) throw new Error(`no row for ${id}`);
  return within(element);
};
const widthRadio = (label: string) =>
  within(screen.getByRole("radiogroup", { name: "Largura do papel" })).getByRole("radio", { name: label });

describe("Bluetooth section", () => {
  it("marks the preferred device by exact id and the connected one ignoring case", async () => {
    const upper = { ...printer, id: printer.id.toUpperCase() };
    const fake = bluetoothSide({
      devices: [upper, headset],
      status: { connected: true, deviceId: printer.id, deviceName: "InnerPrinter" },
      preferred: { id: printer.id, name: "InnerPrinter", paperWidth: 80 },
    });
    bridge = fake.bridge;
    renderSection();
    await screen.findByText("Conectado: InnerPrinter");
    await waitFor(() => expect(row(upper.id).getByText("Conectado")).toBeTruthy());
    expect(row(upper.id).queryByText("Preferida", { selector: "span" })).toBeNull();
    expect(row(upper.id).getByRole("button", { name: "Testar" })).toBeTruthy();
    expect(row(headset.id).queryByRole("button", { name: "Testar" })).toBeNull();
    expect(row(headset.id).queryByText("Conectado")).toBeNull();
  });

  it("connecting makes the device preferred at the shown width even when another was preferred", async () => {
    const fake = bluetoothSide({ preferred: { id: headset.id, name: headset.name, paperWidth: 58 } });
    bridge = fake.bridge;
    renderSection();
    await screen.findByText(/Preferida: Fone · padrão 58 mm/);
    await userEvent.click(row(printer.id).getByRole("button", { name: "Conectar" }));
    await screen.findByText(/Preferida: InnerPrinter · padrão 58 mm/);
    expect(fake.side.preferred).toEqual({ id: printer.id, name: printer.name, paperWidth: 58 });
    expect(bridge.callsOf("bt_connect")).toEqual([{ deviceId: printer.id }]);
    await waitFor(() => expect(row(printer.id).getByText("Preferida", { selector: "span" })).toBeTruthy());
  });

  it("changes only the screen when the width changes without a preferred device", async () => {
    const fake = bluetoothSide({});
    bridge = fake.bridge;
    renderSection();
    await screen.findByText(/Defina uma preferida para salvar\./);
    await userEvent.click(widthRadio("58 mm"));
    expect(widthRadio("58 mm").getAttribute("aria-checked")).toBe("true");
    expect(bridge.callsOf("bt_set_preferred")).toEqual([]);
  });

  it("stores the new width for the preferred device and prints the test at it", async () => {
    const fake = bluetoothSide({
      status: { connected: true, deviceId: printer.id, deviceName: printer.name },
      preferred: { id: printer.id, name: printer.name, paperWidth: 80 },
    });
    bridge = fake.bridge;
    renderSection();
    await screen.findByText(/padrão 80 mm/);
    await userEvent.click(widthRadio("58 mm"));
    await screen.findByText(/padrão 58 mm/);
    expect(fake.side.preferred).toEqual({ id: printer.id, name: printer.name, paperWidth: 58 });

    vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-04T15:06:00Z"));
    await userEvent.click(row(printer.id).getByRole("button", { name: "Testar" }));
    await waitFor(() => expect(bridge?.callsOf("bt_print_raw")).toHaveLength(1));
    const expected = [...encodeTicket(sampleTicket(new Date("2026-03-04T15:06:00Z")), { paperWidth: 58 })];
    expect(bridge.callsOf("bt_print_raw")[0]).toEqual({ bytes: expected });
    const preview = await screen.findByLabelText("Prévia da comanda de teste");
    expect(preview.getAttribute("data-columns")).toBe("32");
    expect(preview.textContent).toContain("Comanda #1");
  });

  it("shows the command's message in the section's alert and stays usable", async () => {
    const fake = bluetoothSide({});
    bridge = fake.bridge;
    bridge.handlers.bt_pair = () => Promise.reject("Pareamento recusado");
    fake.side.devices = [{ ...headset, paired: false }];
    renderSection();
    await userEvent.click(await screen.findByRole("button", { name: "Parear" }));
    const alert = await screen.findByRole("alert");
    expect(within(alert).getByText("Bluetooth")).toBeTruthy();
    expect(within(alert).getByText("Pareamento recusado")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Parear" }).hasAttribute("disabled")).toBe(false);
  });

  it("re-reads the list while scanning and stops the scan by itself", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const fake = bluetoothSide({ devices: [] });
    bridge = fake.bridge;
    renderSection();
    await screen.findByText(/Nenhum dispositivo listado/);
    await userEvent.click(screen.getByRole("button", { name: "Escanear" }));
    await screen.findByRole("button", { name: "Parar scan" });
    fake.side.devices = [printer];
    const before = bridge.callsOf("bt_list_devices").length;
    await act(() => vi.advanceTimersByTimeAsync(SCAN_LIST_INTERVAL_MS));
    expect(bridge.callsOf("bt_list_devices").length).toBe(before + 1);
    await screen.findByText("InnerPrinter");
    expect(bridge.callsOf("bt_scan_stop")).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(SCAN_DURATION_MS));
    await screen.findByRole("button", { name: "Escanear" });
    expect(bridge.callsOf("bt_scan_stop")).toHaveLength(1);
  });
});

describe("Bluetooth section while an operation runs", () => {
  const connected: BtConnectionStatus = { connected: true, deviceId: printer.id, deviceName: printer.name };
  const preferred: PreferredDevice = { id: printer.id, name: printer.name, paperWidth: 80 };

  it.each([
    {
      operation: "Escanear",
      command: "bt_scan_start",
      press: () => screen.getByRole("button", { name: "Escanear" }),
    },
    {
      operation: "Desconectar",
      command: "bt_disconnect",
      status: connected,
      press: () => screen.getByRole("button", { name: "Desconectar" }),
    },
    {
      operation: "Conectar",
      command: "bt_connect",
      press: () => row(headset.id).getByRole("button", { name: "Conectar" }),
    },
    {
      operation: "Parear",
      command: "bt_pair",
      devices: [printer, { ...headset, paired: false }],
      press: () => row(headset.id).getByRole("button", { name: "Parear" }),
    },
    {
      operation: "Testar",
      command: "bt_print_raw",
      status: connected,
      press: () => row(printer.id).getByRole("button", { name: "Testar" }),
    },
  ])("$operation keeps the paper width and every button still until it settled", async (row_) => {
    const fake = bluetoothSide({ devices: row_.devices, status: row_.status, preferred });
    bridge = fake.bridge;
    bridge.handlers.bt_pair = () => null;
    bridge.handlers.bt_disconnect = () => null;
    const held = deferred<void>();
    const answer = bridge.handlers[row_.command];
    bridge.handlers[row_.command] = (args) => held.promise.then(() => answer(args));
    renderSection();
    await screen.findByText(/Preferida: InnerPrinter · padrão 80 mm/);
    await userEvent.click(row_.press());

    await waitFor(() => expect(widthRadio("58 mm")).toBeDisabled());
    for (const button of screen.getAllByRole("button")) expect(button).toBeDisabled();
    await userEvent.click(widthRadio("58 mm"));
    expect(widthRadio("80 mm").getAttribute("aria-checked")).toBe("true");

    held.resolve();
    await waitFor(() => expect(widthRadio("58 mm")).toBeEnabled());
    expect(
      bridge.callsOf("bt_set_preferred").map((call) => (call.device as PreferredDevice).paperWidth),
    ).not.toContain(58);
  });

  it.each([
    { second: "a width change", ask: (model: BluetoothSettingsModel) => model.changeWidth(58) },
    { second: "another device as preferred", ask: (model: BluetoothSettingsModel) => model.prefer(printer) },
  ])("drops $second asked for before the section re-rendered busy", async ({ ask }) => {
    const fake = bluetoothSide({ preferred });
    bridge = fake.bridge;
    const { result } = renderHook(useBluetoothSettings, { wrapper: BluetoothPrinterProvider });
    await waitFor(() => expect(result.current.preferred).toEqual(preferred));
    await act(async () => {
      const connecting = result.current.connect(headset);
      await Promise.all([connecting, ask(result.current)]);
    });
    expect(result.current.width).toBe(80);
    // Connecting stores the device, and the reload adopts it again: both the headset at the width shown.
    expect(new Set(bridge.callsOf("bt_set_preferred").map((call) => JSON.stringify(call.device)))).toEqual(
      new Set([JSON.stringify({ id: headset.id, name: headset.name, paperWidth: 80 })]),
    );
  });
});
