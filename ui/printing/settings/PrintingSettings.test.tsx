import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CupsPrinter } from "../cups";
import { rejectWith, type FakeBridge, type Handler } from "../testing/fakeBridge";
import { useFakeBridge } from "../testing/useFakeBridge";
import { useDefaultPrinter } from "./useDefaultPrinter";
import { Choice } from "./Choice";

// Whether a wired transport is usable is the one thing the page cannot fake through the bridge.
const wired = vi.hoisted(() => ({ usable: true }));
vi.mock("../nativeCall", async (original) => ({
  ...(await original<typeof import("../nativeCall")>()),
  canUseSerial: () => wired.usable,
  canUseCups: () => wired.usable,
}));

const fakeBridge = useFakeBridge();
let bridge: FakeBridge | null = null;

beforeEach(() => {
  wired.usable = true;
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

function DefaultPrinterProbe() {
  const printer = useDefaultPrinter();
  return (
    <>
      <Choice
        label="Impressora padrão"
        value={printer.mode}
        options={[
          { value: "bluetooth", label: "Bluetooth" },
          { value: "usb", label: "USB" },
          { value: "none", label: "Definir na hora" },
          { value: "other" as "none", label: "Outro" },
        ]}
        onChange={(value) => void printer.choose(value)}
        busyText={printer.saving ? "Salvando…" : null}
      />
      {printer.error && <p role="alert">{printer.error}</p>}
      <span data-testid="loading">{String(printer.loading)}</span>
    </>
  );
}

const checked = () =>
  screen.getAllByRole("radio").find((radio) => radio.getAttribute("aria-checked") === "true");
const radio = (name: string) => screen.getByRole("radio", { name });

function stored(mode: string) {
  bridge = fakeBridge.install({
    print_get_prefs: () => ({ autoConnect: mode }),
    print_set_prefs: () => null,
  });
  return bridge;
}

describe("Default printer choice", () => {
  it("shows a stored usb as Bluetooth and refuses usb while no wired transport is usable", async () => {
    wired.usable = false;
    const fake = stored("usb");
    render(<DefaultPrinterProbe />);
    await waitFor(() => expect(screen.getByTestId("loading").textContent).toBe("false"));
    expect(checked()?.textContent).toBe("Bluetooth");
    await userEvent.click(radio("USB"));
    await userEvent.click(radio("Outro"));
    expect(checked()?.textContent).toBe("Bluetooth");
    expect(fake.callsOf("print_set_prefs")).toEqual([]);
    await userEvent.click(radio("Definir na hora"));
    await waitFor(() =>
      expect(fake.callsOf("print_set_prefs")).toEqual([{ prefs: { autoConnect: "none" } }]),
    );
    expect(checked()?.textContent).toBe("Definir na hora");
  });

  it("keeps a stored usb when a wired transport is usable, and saves a new choice", async () => {
    const fake = stored("usb");
    render(<DefaultPrinterProbe />);
    await waitFor(() => expect(checked()?.textContent).toBe("USB"));
    await userEvent.click(radio("Bluetooth"));
    await waitFor(() =>
      expect(fake.callsOf("print_set_prefs")).toEqual([{ prefs: { autoConnect: "bluetooth" } }]),
    );
  });

  it("shows Salvando… while saving and the save's own message on failure", async () => {
    const fake = stored("none");
    let fail!: (reason: unknown) => void;
    fake.handlers.print_set_prefs = () => new Promise((_, reject) => (fail = reject));
    render(<DefaultPrinterProbe />);
    await waitFor(() => expect(checked()?.textContent).toBe("Definir na hora"));
    await userEvent.click(radio("Bluetooth"));
    expect(await screen.findByText("Salvando…")).toBeTruthy();
    expect(checked()?.textContent).toBe("Bluetooth");
    fail("Disco cheio");
    expect((await screen.findByRole("alert")).textContent).toBe("Disco cheio");
    expect(screen.queryByText("Salvando…")).toBeNull();
  });
});

describe("Printing tab", () => {
  it("offers USB only when a wired transport is usable", async () => {
    const { PrintingSettings } = await import("./PrintingSettings");
    const { BluetoothPrinterProvider, resetBluetoothStartupForTests } =
      await import("../BluetoothPrinterProvider");
    resetBluetoothStartupForTests();
    wired.usable = false;
    bridge = fakeBridge.install({
      print_get_prefs: () => ({ autoConnect: "none" }),
      bt_adapter_status: () => ({ powered: false, name: "", platform: "linux" }),
      bt_list_devices: () => [],
      bt_connection_status: () => ({ connected: false, deviceId: null, deviceName: null }),
      bt_get_preferred: () => null,
    });
    render(
      <BluetoothPrinterProvider>
        <PrintingSettings />
      </BluetoothPrinterProvider>,
    );
    const choice = await screen.findByRole("radiogroup", { name: "Impressora padrão" });
    expect(within(choice).queryByRole("radio", { name: "USB" })).toBeNull();
    expect(screen.queryByRole("button", { name: "USB" })).toBeNull();
    await screen.findByText("Bluetooth desligado. Ligue o adapter do sistema.");
  });
});

const kitchenQueue: CupsPrinter = {
  name: "XP_80",
  displayName: "Cozinha",
  isXprinter: true,
  accepting: true,
  isReceiptPpd: true,
  needsPpdRepair: false,
};
// Two queues, so that opening the panel prefers none by itself.
const counterQueue: CupsPrinter = { ...kitchenQueue, name: "XP_58", displayName: "Balcão" };

// The whole tab on a machine with Bluetooth, CUPS and serial ports, the default printer stored as "none".
function wholeTab(setPrefs: Handler) {
  let preferred: unknown = null;
  bridge = fakeBridge.install({
    print_get_prefs: () => ({ autoConnect: "none" }),
    print_set_prefs: setPrefs,
    bt_adapter_status: () => ({ powered: true, name: "hci0", platform: "linux" }),
    bt_list_devices: () => [],
    bt_connection_status: () => ({ connected: false, deviceId: null, deviceName: null }),
    bt_get_preferred: () => null,
    cups_driver_status: () => ({
      platform: "linux",
      cupsAvailable: true,
      xprinterDriverDetected: true,
      hint: "Driver de recibo instalado.",
    }),
    cups_list_printers: () => [kitchenQueue, counterQueue],
    cups_list_usb_devices: () => [
      { uri: "usb://Xprinter/XP-58?serial=9", displayName: "XP-58", isThermal: true, queued: false },
    ],
    cups_get_preferred: () => preferred,
    cups_set_preferred: ({ device }) => {
      preferred = device;
      return null;
    },
    cups_add_usb_printer: ({ displayName }) => ({ ...counterQueue, name: "XP_58_2", displayName }),
    cups_print_raw: () => null,
    usb_list_ports: () => [],
    usb_get_preferred: () => null,
    usb_connection_status: () => ({ connected: false, path: null, name: null }),
  });
}

const queueButton = (queue: string, name: string) => {
  const element = document.querySelector(`[data-queue="${queue}"]`);
  if (!(element instanceof HTMLElement)) throw new Error(`no row for ${queue}`);
  return within(element).getByRole("button", { name });
};
const defaultChoice = () =>
  within(screen.getByRole("radiogroup", { name: "Impressora padrão" }))
    .getAllByRole("radio")
    .find((radio) => radio.getAttribute("aria-checked") === "true")?.textContent;

describe("Default printer card beside the USB panel", () => {
  it.each([
    { action: "Preferida on a queue", press: () => queueButton("XP_80", "Preferida"), shown: "USB" },
    { action: "Testar on a queue", press: () => queueButton("XP_80", "Testar"), shown: "USB" },
    {
      action: "Adicionar fila",
      press: () => screen.getByRole("button", { name: "Adicionar fila" }),
      shown: "USB",
    },
    {
      action: "Preferida while the default cannot be stored",
      press: () => queueButton("XP_80", "Preferida"),
      shown: "Definir na hora",
    },
  ])("after $action the card shows $shown", async ({ press, shown }) => {
    const saved = shown === "USB";
    wholeTab(saved ? () => null : rejectWith("Disco cheio"));
    const { PrintingSettings } = await import("./PrintingSettings");
    const { BluetoothPrinterProvider, resetBluetoothStartupForTests } =
      await import("../BluetoothPrinterProvider");
    resetBluetoothStartupForTests();
    render(
      <BluetoothPrinterProvider>
        <PrintingSettings />
      </BluetoothPrinterProvider>,
    );
    await waitFor(() => expect(defaultChoice()).toBe("Definir na hora"));
    await userEvent.click(screen.getByRole("button", { name: "USB" }));
    await screen.findByText("XP_80");
    await userEvent.click(press());
    await screen.findByTestId("notice");
    expect(bridge?.callsOf("print_set_prefs")).toEqual([{ prefs: { autoConnect: "usb" } }]);
    expect(defaultChoice()).toBe(shown);
  });

  it("keeps a change stored while the card was still reading the old value", async () => {
    const { setAutoConnect } = await import("../printPrefs");
    let answer!: (prefs: unknown) => void;
    bridge = fakeBridge.install({
      print_get_prefs: () => new Promise((resolve) => (answer = resolve)),
      print_set_prefs: () => null,
    });
    render(<DefaultPrinterProbe />);
    await waitFor(() => expect(bridge?.callsOf("print_get_prefs")).toHaveLength(1));
    await setAutoConnect("usb");
    answer({ autoConnect: "none" });
    await waitFor(() => expect(screen.getByTestId("loading").textContent).toBe("false"));
    expect(checked()?.textContent).toBe("USB");
  });
});
