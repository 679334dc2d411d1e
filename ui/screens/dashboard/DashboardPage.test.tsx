import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DashboardSummary } from "../../api/types";

const api = vi.hoisted(() => ({ getDashboard: vi.fn<(rid: string) => Promise<DashboardSummary>>() }));
const session = vi.hoisted(() => ({ restaurantId: "r1" as string | null }));
vi.mock("../../api/dashboard", () => api);
vi.mock("../../session/RestaurantProfileProvider", () => ({ useRestaurantProfile: () => session }));

const { DashboardPage } = await import("./DashboardPage");

const month: DashboardSummary = {
  revenueMonth: 12345.6,
  revenueMonthChangePct: -12.5,
  grossProfitMonth: 5000,
  grossProfitMonthChangePct: null,
  grossMarginMonthPct: null,
  grossMarginMonthChangePct: null,
  ordersMonth: 1234,
  ordersMonthChangePct: 10,
  ordersToday: 7,
  ordersTodayChangePct: 0,
  cancellationsMonth: 3,
  cancellationsMonthChangePct: -12.5,
  revenueSeries: [],
  popularProducts: [],
  popularMonthTotal: 0,
  popularMonthChangePct: null,
};

function card(title: string) {
  return screen.getByRole("article", { name: title });
}

afterEach(() => {
  vi.clearAllMocks();
  session.restaurantId = "r1";
});

describe("dashboard", () => {
  it("shows the five figures with their comparisons, cancellations coloured the other way round", async () => {
    api.getDashboard.mockResolvedValue(month);
    render(<DashboardPage />);
    await screen.findByTestId("dashboard-page");
    expect(api.getDashboard).toHaveBeenCalledWith("r1");
    expect(screen.getAllByTestId("figure-card")).toHaveLength(5);

    const revenue = card("Faturamento Total (mês)");
    expect(revenue).toHaveTextContent("R$ 12.345,60");
    expect(within(revenue).getByText("-12,50% em relação ao mês passado")).toHaveAttribute(
      "data-tone",
      "bad",
    );
    const cancellations = card("Cancelamentos (mês)");
    expect(within(cancellations).getByText("-12,50% em relação ao mês passado")).toHaveAttribute(
      "data-tone",
      "good",
    );
    expect(card("Pedidos (mês)")).toHaveTextContent("1.234+10,00% em relação ao mês passado");
    expect(card("Pedidos (dia)")).toHaveTextContent("0,00% em relação a ontem");

    const margin = card("Margem Bruta (mês)");
    expect(margin).toHaveTextContent("R$ 5.000,00Sem base de comparação em relação ao mês passado");
    expect(within(margin).getByTestId("gross-margin")).toHaveAttribute("data-colour", "muted");
    expect(within(margin).getByTestId("gross-margin")).toBeEmptyDOMElement();

    expect(screen.getByText("Sem itens vendidos neste mês.")).toBeInTheDocument();
    expect(screen.getByRole("region", { name: "Faturamento no Período" })).toBeInTheDocument();
  });

  it("explains a figure in a popover", async () => {
    api.getDashboard.mockResolvedValue({ ...month, grossMarginMonthPct: 42.25 });
    render(<DashboardPage />);
    await screen.findByTestId("dashboard-page");
    expect(screen.getByTestId("gross-margin")).toHaveTextContent("42,3%");
    expect(screen.getByTestId("gross-margin")).toHaveAttribute("data-colour", "amber");
    await userEvent.click(screen.getByRole("button", { name: "Sobre Pedidos (dia)" }));
    expect(await screen.findByText("Quantidade de pedidos realizados hoje.")).toBeVisible();
  });

  it("shows a failure in the error panel and loads again on retry", async () => {
    api.getDashboard.mockRejectedValueOnce(new Error("")).mockResolvedValueOnce(month);
    render(<DashboardPage />);
    const panel = await screen.findByTestId("error-panel");
    expect(panel).toHaveTextContent("Não foi possível carregar o dashboard");
    expect(panel).toHaveTextContent("Falha ao carregar o dashboard.");
    await userEvent.click(within(panel).getByRole("button", { name: "Tentar novamente" }));
    await screen.findByTestId("dashboard-page");
    expect(api.getDashboard).toHaveBeenCalledTimes(2);
  });

  it("refreshes every five minutes and on focus, keeping the figures when a refresh fails", async () => {
    vi.useFakeTimers({ toFake: ["Date", "setInterval", "clearInterval"] });
    try {
      vi.setSystemTime(new Date(2026, 11, 15, 10, 0));
      api.getDashboard
        .mockResolvedValueOnce(month)
        .mockResolvedValueOnce({ ...month, ordersToday: 8 })
        .mockRejectedValueOnce(new Error("Servidor indisponível"));
      render(<DashboardPage />);
      await screen.findByTestId("dashboard-page");
      expect(screen.getByTestId("dashboard-updated")).toHaveTextContent("Atualizado às 10:00");

      vi.setSystemTime(new Date(2026, 11, 15, 10, 7));
      await act(async () => fireEvent.focus(window));
      expect(api.getDashboard).toHaveBeenCalledTimes(2);
      expect(card("Pedidos (dia)")).toHaveTextContent("80,00% em relação a ontem");
      expect(screen.getByTestId("dashboard-updated")).toHaveTextContent("Atualizado às 10:07");

      await act(async () => vi.advanceTimersByTime(5 * 60_000));
      expect(api.getDashboard).toHaveBeenCalledTimes(3);
      expect(screen.getByTestId("dashboard-updated")).toHaveTextContent(
        "Atualizado às 10:07Não foi possível atualizar: Servidor indisponível",
      );
      expect(card("Pedidos (dia)")).toHaveTextContent("80,00% em relação a ontem");
    } finally {
      vi.useRealTimers();
    }
  });

  it("asks for a restaurant without offering a retry", () => {
    session.restaurantId = null;
    render(<DashboardPage />);
    const panel = screen.getByTestId("error-panel");
    expect(panel).toHaveTextContent("Selecione um restaurante para continuar.");
    expect(within(panel).queryByRole("button")).toBeNull();
    expect(api.getDashboard).not.toHaveBeenCalled();
  });
});
