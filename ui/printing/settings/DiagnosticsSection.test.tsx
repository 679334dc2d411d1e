import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge, type Handler } from "../testing/fakeBridge";
import { DiagnosticsSection } from "./DiagnosticsSection";

let bridge: FakeBridge | null = null;

afterEach(() => {
  bridge?.assertNoUnexpectedCalls();
  bridge?.remove();
  bridge = null;
  Reflect.deleteProperty(navigator, "clipboard");
  Reflect.deleteProperty(document, "execCommand");
  vi.restoreAllMocks();
});

function clipboard(writeText: (text: string) => Promise<void>) {
  const spy = vi.fn(writeText);
  Object.defineProperty(navigator, "clipboard", { value: { writeText: spy }, configurable: true });
  return spy;
}

const logLines = Array.from(
  { length: 200 },
  (_, i) => `2026-12-16 09:00:00.000 -0300 info  [app] linha ${i}`,
);

// A desktop app with a serial printer connected and a Bluetooth adapter without a printer.
function appWith(overrides: Record<string, Handler> = {}) {
  bridge = installFakeBridge({
    app_diagnostics: () => ({
      version: "0.0.1",
      os: "Debian GNU/Linux 12; Linux 6.1.0 x86_64",
      logFolder: "/home/op/.local/state/app.kuvari.adm",
      logLines,
    }),
    print_get_prefs: () => ({ autoConnect: "usb" }),
    cups_get_preferred: () => null,
    usb_get_preferred: () => ({ path: "/dev/ttyUSB0", name: "XP-80", paperWidth: 80 }),
    bt_get_preferred: () => null,
    cups_list_printers: () => [
      {
        name: "Cozinha",
        displayName: "Cozinha",
        isXprinter: true,
        accepting: false,
        isReceiptPpd: true,
        needsPpdRepair: false,
        deviceUri: "usb://Xprinter/XP-80",
      },
    ],
    usb_list_ports: () => [
      { path: "/dev/ttyUSB0", name: "XP-80", portType: "usb" },
      { path: "/dev/ttyS0", name: "ttyS0", portType: "pci" },
    ],
    usb_connection_status: () => ({ connected: true, path: "/dev/ttyUSB0", name: "XP-80" }),
    usb_printer_status: () => ({ status: "paper-end", paperNearEnd: false }),
    bt_adapter_status: () => ({ powered: true, name: "hci0", platform: "linux" }),
    bt_connection_status: () => ({ connected: false, deviceId: null, deviceName: null }),
    ...overrides,
  });
  return bridge;
}

describe("Copiar diagnóstico", () => {
  it("copies the version, the system, the printers with their states, the preferences and the log", async () => {
    appWith();
    const writeText = clipboard(async () => undefined);
    render(<DiagnosticsSection />);
    await userEvent.click(screen.getByRole("button", { name: "Copiar diagnóstico" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Diagnóstico copiado");
    expect(writeText).toHaveBeenCalledTimes(1);
    const text = writeText.mock.calls[0][0];
    for (const expected of [
      "Versão: 0.0.1",
      "Sistema: Debian GNU/Linux 12; Linux 6.1.0 x86_64",
      "Impressora padrão: usb",
      "Porta serial preferida: /dev/ttyUSB0 (XP-80), 80 mm",
      "Fila do sistema preferida: nenhuma",
      "- Cozinha (Cozinha): não aceita trabalhos, PPD de recibo, usb://Xprinter/XP-80",
      "- /dev/ttyUSB0 (XP-80, usb): conectada; estado: paper-end",
      "- /dev/ttyS0 (ttyS0, pci): não conectada",
      "- adaptador: hci0 ligado (linux)",
      "- conectada: nenhuma impressora conectada",
      "== Últimas linhas do log (200)",
    ])
      expect(text).toContain(expected);
    // The log comes last, all 200 lines in order.
    expect(text.trimEnd().split("\n").slice(-200)).toEqual(logLines);
    // Only the connected printer is asked for its state, and the Bluetooth one is not connected.
    expect(bridge!.callsOf("usb_printer_status")).toEqual([{ path: "/dev/ttyUSB0" }]);
    expect(bridge!.callsOf("bt_printer_status")).toEqual([]);
  });

  it("still copies when reads fail, each failure in its place", async () => {
    appWith({
      cups_list_printers: rejectWith("CUPS não responde: lpstat"),
      app_diagnostics: rejectWith("Command app_diagnostics not found"),
      bt_connection_status: () => ({ connected: true, deviceId: "AA:BB", deviceName: "MPT-II" }),
      bt_printer_status: () => ({ status: "ok", paperNearEnd: true }),
    });
    const writeText = clipboard(async () => undefined);
    render(<DiagnosticsSection />);
    await userEvent.click(screen.getByRole("button", { name: "Copiar diagnóstico" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Diagnóstico copiado");
    const text = writeText.mock.calls[0][0];
    expect(text).toContain("Versão: falha: Command app_diagnostics not found");
    expect(text).toContain("Filas do sistema (CUPS):\nfalha: CUPS não responde: lpstat");
    expect(text).toContain("- conectada: MPT-II (AA:BB); estado: ok, papel perto do fim");
  });

  it("says so when the text cannot reach the clipboard", async () => {
    appWith();
    clipboard(() => Promise.reject(new Error("NotAllowedError")));
    // Nor does the older copy command.
    Object.defineProperty(document, "execCommand", { value: vi.fn(() => false), configurable: true });
    render(<DiagnosticsSection />);
    await userEvent.click(screen.getByRole("button", { name: "Copiar diagnóstico" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Não foi possível copiar para a área de transferência.",
    );
    expect(screen.queryByText("Diagnóstico copiado")).toBeNull();
    expect(screen.getByRole("button", { name: "Copiar diagnóstico" })).toBeEnabled();
  });
});
