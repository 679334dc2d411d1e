import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../testing/fakeBridge";
import { useDefaultPrinter } from "./useDefaultPrinter";
import { Choice } from "./Choice";

// Whether a wired transport is usable is the one thing the page cannot fake through the bridge.
const wired = vi.hoisted(() => ({ usable: true }));
vi.mock("../nativeCall", async (original) => ({
  ...(await original<typeof import("../nativeCall")>()),
  canUseSerial: () => wired.usable,
  canUseCups: () => wired.usable,
}));

let bridge: FakeBridge | null = null;

beforeEach(() => {
  wired.usable = true;
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  bridge?.assertNoUnexpectedCalls();
  bridge?.remove();
  bridge = null;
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
  bridge = installFakeBridge({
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
    bridge = installFakeBridge({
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
