import { act, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UsbConnectionStatus, UsbPort, UsbPreferred } from "../serial";
import { type FakeBridge } from "../testing/fakeBridge";
import { useFakeBridge } from "../testing/useFakeBridge";
import { encodeTicket, sampleTicket } from "../ticket";
import { SerialUsbPanel } from "./SerialUsbPanel";
import { CONNECT_FIRST, useSerialPanel } from "./useSerialPanel";

const ports: UsbPort[] = [
  { path: "/dev/ttyUSB0", name: "USB Serial", portType: "usb" },
  { path: "/dev/ttyACM1", name: "Modem", portType: "usb" },
];

function serialSide(initial: { status?: UsbConnectionStatus; preferred?: UsbPreferred | null }) {
  const side = {
    status: initial.status ?? { connected: false, path: null, name: null },
    preferred: initial.preferred ?? null,
  };
  const bridge = fakeBridge.install({
    usb_list_ports: () => ports,
    usb_get_preferred: () => side.preferred,
    usb_connection_status: () => side.status,
    usb_connect: ({ path, name, paperWidth }) => {
      side.status = { connected: true, path: String(path), name: String(name) };
      side.preferred = { path: String(path), name: String(name), paperWidth: Number(paperWidth) };
      return side.preferred;
    },
    usb_disconnect: () => {
      side.status = { connected: false, path: null, name: null };
      return null;
    },
    usb_print_raw: () => null,
    usb_set_preferred: ({ device }) => {
      side.preferred = device as UsbPreferred;
      return null;
    },
  });
  return { side, bridge };
}

const fakeBridge = useFakeBridge();
let bridge: FakeBridge | null = null;
beforeEach(() => vi.spyOn(console, "warn").mockImplementation(() => undefined));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const port = (path: string) => {
  const element = document.querySelector(`[data-path="${path}"]`);
  if (!(element instanceof HTMLElement)) throw new Error(`no row for ${path}`);
  return within(element);
};

describe("Serial port panel", () => {
  it("refuses a test print while not connected without calling the printer", async () => {
    bridge = serialSide({ status: { connected: true, path: null, name: "Fantasma" } }).bridge;
    const { result } = renderHook(() => useSerialPanel());
    await waitFor(() => expect(result.current.status?.name).toBe("Fantasma"));
    expect(result.current.connectedPath).toBeNull();
    await act(() => result.current.testPrint());
    expect(result.current.error).toBe(CONNECT_FIRST);
    expect(bridge.callsOf("usb_print_raw")).toEqual([]);
  });

  it("shows Conectada ignoring case, and Preferida only for an exact, unconnected path", async () => {
    bridge = serialSide({
      status: { connected: true, path: "/DEV/TTYUSB0", name: "USB Serial" },
      preferred: { path: "/dev/ttyacm1", name: "Modem", paperWidth: 80 },
    }).bridge;
    render(<SerialUsbPanel />);
    await screen.findByText("Conectada: USB Serial · 80 mm");
    expect(port("/dev/ttyUSB0").getByText("Conectada")).toBeTruthy();
    expect(port("/dev/ttyUSB0").getByRole("button", { name: "Testar" })).toBeTruthy();
    expect(port("/dev/ttyACM1").queryByText("Preferida")).toBeNull();
    expect(port("/dev/ttyACM1").getByRole("button", { name: "Conectar" })).toBeTruthy();
  });

  it("connects at the panel's width, prints the test there and disconnects", async () => {
    const fake = serialSide({});
    bridge = fake.bridge;
    render(<SerialUsbPanel />);
    await screen.findByText("Nenhuma porta conectada. Escolha uma porta abaixo e clique em Conectar.");
    expect(screen.getByRole("button", { name: "Testar impressão" }).hasAttribute("disabled")).toBe(true);
    await userEvent.click(
      within(screen.getByRole("radiogroup", { name: "Largura do papel" })).getByRole("radio", {
        name: "58 mm",
      }),
    );
    expect(bridge.callsOf("usb_set_preferred")).toEqual([]);
    await userEvent.click(port("/dev/ttyACM1").getByRole("button", { name: "Conectar" }));
    expect((await screen.findByTestId("notice")).textContent).toBe(
      "Conectada em Modem. Agora você pode testar a impressão.",
    );
    expect(bridge.callsOf("usb_connect")).toEqual([{ path: "/dev/ttyACM1", name: "Modem", paperWidth: 58 }]);

    vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-05-01T12:00:00Z"));
    await userEvent.click(await screen.findByRole("button", { name: "Testar impressão" }));
    expect((await screen.findByText(/^Teste enviado para Modem\./)).textContent).toBe(
      "Teste enviado para Modem. Confira se a impressora imprimiu a comanda de teste.",
    );
    expect(bridge.callsOf("usb_print_raw")).toEqual([
      {
        path: "/dev/ttyACM1",
        bytes: [...encodeTicket(sampleTicket(new Date("2026-05-01T12:00:00Z")), { paperWidth: 58 })],
      },
    ]);
    // The ticket just sent, drawn at the width it was sent at, beside the result.
    expect(screen.getByLabelText("Prévia da comanda de teste").getAttribute("data-columns")).toBe("32");

    await userEvent.click(screen.getByRole("button", { name: "Desconectar" }));
    expect((await screen.findByTestId("notice")).textContent).toBe("Impressora USB desconectada.");
    expect(screen.queryByLabelText("Prévia da comanda de teste")).toBeNull();
    await screen.findByText("Nenhuma porta conectada. Escolha uma porta abaixo e clique em Conectar.");
  });

  it("stores a new width for the preferred port", async () => {
    const fake = serialSide({ preferred: { path: "/dev/ttyUSB0", name: "USB Serial", paperWidth: 80 } });
    bridge = fake.bridge;
    render(<SerialUsbPanel />);
    await waitFor(() => expect(port("/dev/ttyUSB0").getByText("Preferida")).toBeTruthy());
    await userEvent.click(
      within(screen.getByRole("radiogroup", { name: "Largura do papel" })).getByRole("radio", {
        name: "58 mm",
      }),
    );
    await waitFor(() =>
      expect(fake.side.preferred).toEqual({ path: "/dev/ttyUSB0", name: "USB Serial", paperWidth: 58 }),
    );
  });
});

describe("Serial port permission hint", () => {
  it("appears next to the port the system refused, and only for a permission refusal", async () => {
    const hint =
      'Sem permissão para abrir /dev/ttyUSB0. Portas seriais pertencem ao grupo dialout: rode "sudo usermod -aG dialout $USER", saia da sessão e entre de novo.';
    const fake = serialSide({});
    bridge = fake.bridge;
    bridge.handlers.usb_connect = () => Promise.reject(hint);
    render(<SerialUsbPanel />);
    await screen.findByText("USB Serial");
    await userEvent.click(port("/dev/ttyUSB0").getByRole("button", { name: "Conectar" }));
    await waitFor(() => expect(port("/dev/ttyUSB0").getByRole("note").textContent).toBe(hint));
    expect(port("/dev/ttyACM1").queryByRole("note")).toBeNull();

    bridge.handlers.usb_connect = () => Promise.reject("Não foi possível imprimir em /dev/ttyACM1.");
    await userEvent.click(port("/dev/ttyACM1").getByRole("button", { name: "Conectar" }));
    await screen.findByText("Não foi possível imprimir em /dev/ttyACM1.");
    expect(screen.queryByRole("note")).toBeNull();
  });
});
