import { act, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { PrinterProblem } from "../../printing/readiness";
import { publishStationOutcomes, resetStationNoticeForTests } from "../../printing/stations/stationNotice";
import type { StationOutcome } from "../../printing/stations/stationPrint";
import { forgetStationsForTests, type Station } from "../../printing/stations/stations";
import { useFakeBridge } from "../../printing/testing/useFakeBridge";

const state = vi.hoisted(() => ({
  configured: null as boolean | null,
  problem: null as PrinterProblem | null,
}));
vi.mock("./OrdersProvider", () => ({ useOrders: () => ({ kitchenPrinterConfigured: state.configured }) }));
vi.mock("../../printing/readiness", () => ({ usePrinterProblem: () => state.problem }));

const { PrinterNotice } = await import("./PrinterNotice");

const bridges = useFakeBridge();

beforeEach(() => {
  forgetStationsForTests();
  resetStationNoticeForTests();
});

function notice(configured: boolean | null, problem: PrinterProblem | null) {
  state.configured = configured;
  state.problem = problem;
  render(
    <MemoryRouter>
      <PrinterNotice />
    </MemoryRouter>,
  );
  return screen.queryByTestId("printer-notice");
}

describe("the board's printer notice", () => {
  it.each([
    [false, null, "Sem impressora conectada — comandas não serão impressas.", true],
    [true, "paper-end", "Impressora sem papel — comandas não serão impressas.", false],
    [true, "cover-open", "Tampa da impressora aberta — comandas não serão impressas.", false],
    [true, "offline", "Impressora fora de linha — comandas não serão impressas.", false],
    [true, "error", "Impressora com erro — comandas não serão impressas.", false],
    [false, "paper-end", "Sem impressora conectada — comandas não serão impressas.", true],
  ] as const)("configured %s, printer reports %s", (configured, problem, text, offersSettings) => {
    const shown = notice(configured, problem);
    expect(shown).toHaveTextContent(text);
    expect(screen.queryByRole("button", { name: "Configurar" }) !== null).toBe(offersSettings);
  });

  it.each([
    [true, null],
    [null, null],
  ] as const)("stays hidden while configured is %s and nothing is wrong", (configured, problem) => {
    expect(notice(configured, problem)).toBeNull();
  });
});

const reserve = { transport: "cups", target: "Reserva" } as const;
const bar: Station = {
  name: "Bar",
  destination: { transport: "cups", target: "Bar" },
  copies: 1,
  categories: ["beer"],
};
const kitchen: Station = { name: "Cozinha", copies: 1, categories: [] };

describe("the printer notice with kitchen stations", () => {
  it.each([
    {
      label: "the default printer's station has a backup",
      stations: [{ ...kitchen, backup: reserve }, bar],
      problem: "paper-end" as const,
      text: "Impressora da estação Cozinha sem papel — as comandas dela vão para a impressora reserva.",
    },
    {
      label: "one station, with a backup",
      stations: [{ ...kitchen, name: "Salão", backup: reserve }],
      problem: "cover-open" as const,
      text: "Impressora da estação Salão com a tampa aberta — as comandas dela vão para a impressora reserva.",
    },
    {
      label: "the default station (one, no backup): as without stations",
      stations: [kitchen],
      problem: "offline" as const,
      text: "Impressora fora de linha — comandas não serão impressas.",
    },
    {
      label: "the failing printer's station has no backup",
      stations: [kitchen, { ...bar, backup: reserve }],
      problem: "error" as const,
      text: "Impressora com erro — comandas não serão impressas.",
    },
    {
      label: "no station prints on the default printer",
      stations: [{ ...kitchen, destination: { transport: "serial", target: "/dev/ttyS1" }, backup: reserve }],
      problem: "paper-end" as const,
      text: "Impressora sem papel — comandas não serão impressas.",
    },
  ])("$label", async ({ stations, problem, text }) => {
    const bridge = bridges.install({ print_get_stations: () => stations });
    const shown = notice(true, problem);
    await waitFor(() => expect(bridge.callsOf("print_get_stations")).toHaveLength(1));
    await waitFor(() => expect(shown).toHaveTextContent(text, { normalizeWhitespace: true }));
    expect(shown?.textContent).toBe(text);
  });

  it("reads no stations while the printer is fine, nor says more than it knows", () => {
    const bridge = bridges.install({});
    notice(true, null);
    expect(screen.queryByTestId("printer-notice")).toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  const onBackup = (name: string, why: string): StationOutcome => ({
    index: 0,
    name,
    ok: true,
    backupAfter: why,
    error: null,
  });

  it("names each station on its backup once, with its printer's own words", async () => {
    bridges.install({
      print_get_stations: () => [
        { ...kitchen, backup: reserve },
        { ...bar, backup: reserve },
      ],
    });
    act(() => publishStationOutcomes([onBackup("Cozinha", "Impressora sem papel.")]));
    const shown = notice(true, "paper-end");
    await waitFor(() => expect(screen.getByTestId("station-backup-notice")).toBeTruthy());
    expect(shown?.textContent).toBe(
      "Impressora da estação Cozinha falhou (Impressora sem papel.) — as comandas dela vão para a impressora reserva.",
    );
    act(() =>
      publishStationOutcomes([
        onBackup("Bar", "A fila parou."),
        { ...onBackup("Cozinha", ""), backupAfter: null },
      ]),
    );
    await waitFor(() =>
      expect(shown?.textContent).toBe(
        "Impressora da estação Cozinha sem papel — as comandas dela vão para a impressora reserva." +
          "Impressora da estação Bar falhou (A fila parou.) — as comandas dela vão para a impressora reserva.",
      ),
    );
  });
});
