import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CupsPreferred, CupsPrinter, CupsUsbDevice } from "../cups";
import { type FakeBridge } from "../testing/fakeBridge";
import { useFakeBridge } from "../testing/useFakeBridge";
import { SystemQueuePanel } from "./SystemQueuePanel";

const receiptQueue: CupsPrinter = {
  name: "XP_80",
  displayName: "XP-80",
  isXprinter: true,
  accepting: true,
  isReceiptPpd: true,
  needsPpdRepair: false,
  ppdModel: "XP-80C",
  deviceUri: "usb://Xprinter/XP-80",
};
const labelQueue: CupsPrinter = {
  ...receiptQueue,
  name: "Etiquetas",
  displayName: "Etiquetas",
  isReceiptPpd: false,
  needsPpdRepair: true,
  ppdModel: "Label 4x6",
};
const thermalUsb: CupsUsbDevice = {
  uri: "usb://Xprinter/XP-58?serial=1",
  displayName: "XP-58",
  isThermal: true,
  queued: false,
};
const plainUsb: CupsUsbDevice = {
  uri: "usb://HP/LaserJet",
  displayName: "LaserJet",
  isThermal: false,
  queued: false,
};

function cupsSide(initial: {
  driver?: boolean;
  queues?: CupsPrinter[];
  usb?: CupsUsbDevice[];
  preferred?: CupsPreferred | null;
}) {
  const side = { queues: initial.queues ?? [], usb: initial.usb ?? [], preferred: initial.preferred ?? null };
  const bridge = fakeBridge.install({
    cups_driver_status: () => ({
      platform: "linux",
      cupsAvailable: true,
      xprinterDriverDetected: initial.driver ?? true,
      hint: "Driver de recibo instalado.",
    }),
    cups_list_printers: () => side.queues,
    cups_list_usb_devices: () => side.usb,
    cups_get_preferred: () => side.preferred,
    cups_set_preferred: ({ device }) => {
      side.preferred = device as CupsPreferred;
      return null;
    },
    print_set_prefs: () => null,
    cups_print_raw: () => null,
    cups_add_usb_printer: ({ uri, displayName }) => {
      const queue = {
        ...receiptQueue,
        name: "XP_58",
        displayName: String(displayName),
        deviceUri: String(uri),
      };
      side.queues = [...side.queues, queue];
      side.usb = side.usb.map((device) => (device.uri === uri ? { ...device, queued: true } : device));
      return queue;
    },
  });
  return { side, bridge };
}

const fakeBridge = useFakeBridge();
let bridge: FakeBridge | null = null;
beforeEach(() => vi.spyOn(console, "warn").mockImplementation(() => undefined));
afterEach(() => {
  vi.restoreAllMocks();
});

const item = (selector: string) => {
  const element = document.querySelector(selector);
  if (!(element instanceof HTMLElement)) throw new Error(`nothing at ${selector}`);
  return within(element);
};
const WARNING = "Instale o driver de recibo antes de adicionar a fila.";

describe("System queue panel", () => {
  it.each([
    {
      case: "thermal printer, driver missing",
      usb: [thermalUsb, plainUsb],
      driver: false,
      warning: true,
      enabled: false,
    },
    {
      case: "only a plain printer, driver missing",
      usb: [plainUsb],
      driver: false,
      warning: false,
      enabled: false,
    },
    {
      case: "thermal printer, driver present",
      usb: [thermalUsb],
      driver: true,
      warning: false,
      enabled: true,
    },
  ])("adding a queue with $case", async ({ usb, driver, warning, enabled }) => {
    bridge = cupsSide({ usb, driver }).bridge;
    render(<SystemQueuePanel />);
    await screen.findByText("USB detectadas (ainda sem fila)");
    expect(screen.queryByText(WARNING) !== null).toBe(warning);
    for (const button of screen.getAllByRole("button", { name: "Adicionar fila" })) {
      expect(button.hasAttribute("disabled")).toBe(!enabled);
    }
  });

  it("adds a queue at the panel's width, makes it preferred and switches the default printer to USB", async () => {
    const fake = cupsSide({ usb: [thermalUsb] });
    bridge = fake.bridge;
    render(<SystemQueuePanel />);
    await screen.findByText("USB detectadas (ainda sem fila)");
    await userEvent.click(
      within(screen.getByRole("radiogroup", { name: "Largura do papel" })).getByRole("radio", {
        name: "58 mm",
      }),
    );
    await userEvent.click(screen.getByRole("button", { name: "Adicionar fila" }));
    expect((await screen.findByTestId("notice")).textContent).toBe(
      "Fila XP-58 criada e marcada como preferida.",
    );
    expect(bridge.callsOf("cups_add_usb_printer")).toEqual([
      { uri: thermalUsb.uri, displayName: "XP-58", paperWidth: 58 },
    ]);
    expect(fake.side.preferred).toEqual({ name: "XP_58", displayName: "XP-58", paperWidth: 58 });
    expect(bridge.callsOf("print_set_prefs")).toEqual([{ prefs: { autoConnect: "usb" } }]);
    await waitFor(() =>
      expect(item('[data-queue="XP_58"]').getByText("Preferida", { selector: "span" })).toBeTruthy(),
    );
    expect(screen.queryByText("USB detectadas (ainda sem fila)")).toBeNull();
  });

  it("makes a queue preferred before its test print", async () => {
    const fake = cupsSide({
      queues: [receiptQueue, { ...receiptQueue, name: "Outra", displayName: "Outra" }],
      preferred: { name: "Outra", displayName: "Outra", paperWidth: 80 },
    });
    bridge = fake.bridge;
    render(<SystemQueuePanel />);
    await screen.findByText("Preferida: Outra · 80 mm");
    await userEvent.click(item('[data-queue="XP_80"]').getByRole("button", { name: "Testar" }));
    expect((await screen.findByTestId("notice")).textContent).toBe("Teste enviado para XP-80.");
    const order = bridge.calls
      .map((call) => call.command)
      .filter((c) => c === "cups_set_preferred" || c === "cups_print_raw");
    expect(order).toEqual(["cups_set_preferred", "cups_print_raw"]);
    expect(bridge.callsOf("cups_print_raw")[0].queue).toBe("XP_80");
    expect(fake.side.preferred?.name).toBe("XP_80");
    expect(screen.getByLabelText("Prévia da comanda de teste").getAttribute("data-columns")).toBe("48");
  });

  it("offers the repair only for label or non-receipt queues, with the label badge", async () => {
    bridge = cupsSide({ queues: [receiptQueue, labelQueue] }).bridge;
    render(<SystemQueuePanel />);
    await screen.findByText("Filas USB do sistema");
    await waitFor(() =>
      expect(
        item('[data-queue="Etiquetas"]').getByText("PPD de etiqueta — corrigir para recibo"),
      ).toBeTruthy(),
    );
    expect(item('[data-queue="Etiquetas"]').getByRole("button", { name: "Corrigir PPD" })).toBeTruthy();
    expect(item('[data-queue="XP_80"]').queryByRole("button", { name: "Corrigir PPD" })).toBeNull();
  });

  it("shows a failed command's message under its own title", async () => {
    const fake = cupsSide({ queues: [receiptQueue] });
    bridge = fake.bridge;
    bridge.handlers.cups_print_raw = () => Promise.reject("Fila pausada");
    render(<SystemQueuePanel />);
    await userEvent.click(await screen.findByRole("button", { name: "Testar" }));
    const alert = await screen.findByRole("alert");
    expect(within(alert).getByText("USB / fila do sistema")).toBeTruthy();
    expect(within(alert).getByText("Fila pausada")).toBeTruthy();
    expect(screen.queryByTestId("notice")).toBeNull();
    // What was attempted stays visible beside the failure.
    expect(screen.getByLabelText("Prévia da comanda de teste")).toBeTruthy();
  });

  it("shows the permission hint next to the queue whose printer was refused", async () => {
    const hint =
      "Sem permissão para abrir a impressora USB. Instale o pacote .deb do Kuvari Adm, que traz a regra udev.";
    bridge = cupsSide({ queues: [receiptQueue, labelQueue] }).bridge;
    bridge.handlers.cups_print_raw = () =>
      Promise.reject(`Impressora USB 'usb://Xprinter/XP-80' não encontrada via libusb. ${hint}`);
    render(<SystemQueuePanel />);
    await screen.findByText("XP-80");
    await userEvent.click(item('[data-queue="XP_80"]').getByRole("button", { name: "Testar" }));
    await waitFor(() => expect(item('[data-queue="XP_80"]').getByRole("note").textContent).toBe(hint));
    expect(item('[data-queue="Etiquetas"]').queryByRole("note")).toBeNull();

    bridge.handlers.cups_print_raw = () => Promise.reject("Fila pausada");
    await userEvent.click(item('[data-queue="XP_80"]').getByRole("button", { name: "Testar" }));
    await screen.findByText("Fila pausada");
    expect(screen.queryByRole("note")).toBeNull();
  });
});
