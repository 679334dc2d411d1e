import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { interpretEscPos, type PaperLine } from "../escpos/interpreter";
import { installFakeBridge, rejectWith, type FakeBridge } from "../testing/fakeBridge";
import { StationsSection } from "./StationsSection";

const categories = [
  { id: "hamburger", label: "Hambúrguer" },
  { id: "beer", label: "Bebida" },
];
const kitchenOnly = [{ name: "Cozinha", copies: 1, categories: [] }];

let bridge: FakeBridge;

afterEach(() => {
  bridge.assertNoUnexpectedCalls();
  bridge.remove();
});

const paper = (bytes: unknown, columns: number) =>
  interpretEscPos(bytes as number[], columns)
    .filter((row): row is PaperLine => row.kind === "line")
    .map((row) => row.text.trim());

async function addBar() {
  render(<StationsSection categories={categories} />);
  fireEvent.click(await screen.findByRole("button", { name: "Adicionar estação" }));
  const card = screen.getByRole("region", { name: "Estação Estação 2" });
  fireEvent.change(within(card).getByLabelText("Nome"), { target: { value: "Bar" } });
  const bar = screen.getByRole("region", { name: "Estação Bar" });
  fireEvent.change(within(bar).getByLabelText("Impressora: nome da fila"), { target: { value: "BarQ" } });
  fireEvent.click(within(bar).getByRole("radio", { name: "58 mm" }));
  fireEvent.click(within(bar).getByLabelText("Bebida"));
  return bar;
}

describe("the Estações section", () => {
  it("adds a station with its queue, width and categories and saves the whole list", async () => {
    bridge = installFakeBridge({
      print_get_stations: () => kitchenOnly,
      print_set_stations: (args) => args.stations,
    });
    await addBar();
    fireEvent.click(screen.getByRole("button", { name: "Salvar estações" }));
    expect(await screen.findByText("Estações salvas.")).toBeTruthy();
    expect(bridge.callsOf("print_set_stations")).toEqual([
      {
        stations: [
          ...kitchenOnly,
          {
            name: "Bar",
            destination: { transport: "cups", target: "BarQ" },
            copies: 1,
            categories: ["beer"],
            paperWidth: 58,
          },
        ],
      },
    ]);
  });

  it("shows the app's refusal and keeps the edits", async () => {
    const refusal = "A categoria beer está em duas estações: Cozinha e Bar.";
    bridge = installFakeBridge({
      print_get_stations: () => kitchenOnly,
      print_set_stations: rejectWith(refusal),
    });
    await addBar();
    fireEvent.click(screen.getByRole("button", { name: "Salvar estações" }));
    expect(await screen.findByText(refusal)).toBeTruthy();
    expect(screen.getByRole("region", { name: "Estação Bar" })).toBeTruthy();
  });

  it("prints a test ticket naming the station on the station's own printer", async () => {
    bridge = installFakeBridge({
      print_get_stations: () => [
        ...kitchenOnly,
        {
          name: "Bar",
          destination: { transport: "serial", target: "/dev/pts/4" },
          paperWidth: 58,
          copies: 2,
          categories: [],
        },
      ],
      usb_print_raw: () => null,
    });
    render(<StationsSection categories={categories} />);
    const bar = await screen.findByRole("region", { name: "Estação Bar" });
    fireEvent.click(within(bar).getByRole("button", { name: "Testar" }));
    expect(await screen.findByText("Teste enviado para a estação Bar.")).toBeTruthy();
    const [call] = bridge.callsOf("usb_print_raw");
    expect(call.path).toBe("/dev/pts/4");
    expect(paper(call.bytes, 32).slice(0, 3)).toEqual(["Kuvari", "Comanda #1", "Bar"]);
  });

  it("tests the first station on the default printer, and says when there is none", async () => {
    bridge = installFakeBridge({
      print_get_stations: () => kitchenOnly,
      print_get_prefs: () => ({ autoConnect: "none" }),
    });
    render(<StationsSection categories={categories} />);
    const kitchen = await screen.findByRole("region", { name: "Estação Cozinha" });
    fireEvent.click(within(kitchen).getByRole("button", { name: "Testar" }));
    expect(
      await screen.findByText("Escolha a impressora padrão acima para testar a estação Cozinha."),
    ).toBeTruthy();
    await waitFor(() => expect(bridge.callsOf("print_get_prefs")).toHaveLength(1));
  });
});
