import { render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { describe, expect, it, vi } from "vitest";
import type { PrinterProblem } from "../../printing/readiness";

const state = vi.hoisted(() => ({
  configured: null as boolean | null,
  problem: null as PrinterProblem | null,
}));
vi.mock("./OrdersProvider", () => ({ useOrders: () => ({ kitchenPrinterConfigured: state.configured }) }));
vi.mock("../../printing/readiness", () => ({ usePrinterProblem: () => state.problem }));

const { PrinterNotice } = await import("./PrinterNotice");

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
