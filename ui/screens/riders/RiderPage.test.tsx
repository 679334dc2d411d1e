import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RiderActivity, RiderActivityQuery } from "../../api/types";
import { activityQuery, changePeriod, initialPeriod, periodLabel } from "./activity";

const api = vi.hoisted(() => ({
  getRiderActivity: vi.fn<(rid: string, id: string, query: RiderActivityQuery) => Promise<RiderActivity>>(),
}));
vi.mock("../../api/riders", () => api);
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1" }),
}));

const { RiderPage } = await import("./RiderPage");

function activity(query: RiderActivityQuery): RiderActivity {
  return {
    motoboy: {
      id: "m1",
      restaurantId: "r1",
      name: "João",
      phone: "11987654321",
      active: true,
      createdAt: "",
      updatedAt: "",
    },
    delivering: [],
    history: [],
    historyPage: query.historyPage ?? 1,
    historyPageSize: 10,
    historyTotal: 45,
    historyPages: 5,
    period: { from: null, to: null, year: 2026, month: 3, custom: false, deliveredCount: 7, revenue: 310.5 },
    monthly: [{ year: 2026, month: 3, deliveredCount: 7, revenue: 310.5 }],
    monthlyYear: 2026,
  };
}

afterEach(() => vi.clearAllMocks());

describe("rider period", () => {
  it("asks for a month, a whole year, or a custom period only once both dates are set", () => {
    const state = { ...initialPeriod(new Date(2026, 2, 15)), historyPage: 3 };
    expect(activityQuery(state)).toEqual({ year: 2026, month: 3, historyPage: 3, historyPageSize: 10 });
    expect(activityQuery(changePeriod(state, { type: "year" }))).toEqual({
      year: 2026,
      month: "all",
      historyPage: 1,
      historyPageSize: 10,
    });
    const custom = changePeriod(state, { type: "custom", from: "2026-01-01" });
    expect(activityQuery(custom)).toBeNull();
    expect(activityQuery({ ...custom, to: "2026-01-31" })).toMatchObject({
      from: "2026-01-01",
      to: "2026-01-31",
    });
    expect(periodLabel({ custom: false, month: 0, year: 2025 })).toBe("Ano 2025");
    expect(periodLabel({ custom: false, month: 3, year: 2026 })).toBe("Março de 2026");
    expect(periodLabel({ custom: true, month: 3, year: 2026 })).toBe("Período personalizado");
  });
});

describe("rider page", () => {
  it("shows empty months as zero and goes back to page 1 when another month is chosen", async () => {
    api.getRiderActivity.mockImplementation(async (_rid, _id, query) => activity(query));
    render(
      <MemoryRouter initialEntries={["/motoboys/m1"]}>
        <Routes>
          <Route path="/motoboys/:motoboyId" element={<RiderPage />} />
        </Routes>
      </MemoryRouter>,
    );
    expect(await screen.findByRole("heading", { name: "João" })).toBeInTheDocument();
    expect(screen.getByTestId("month-1")).toHaveTextContent("0 · R$ 0,00");
    expect(screen.getByTestId("month-3")).toHaveTextContent(/7 · R\$\s310,50/);
    expect(screen.getByRole("link", { name: /98765-4321/ })).toHaveAttribute(
      "href",
      "https://wa.me/5511987654321",
    );

    const next = screen.getByRole("button", { name: "Próxima" });
    await userEvent.click(next);
    await waitFor(() => expect(next).toBeEnabled());
    await userEvent.click(next);
    await waitFor(() =>
      expect(screen.getByTestId("history-footer")).toHaveTextContent("Página 3 de 5 · 45 entregas"),
    );
    expect(api.getRiderActivity).toHaveBeenLastCalledWith(
      "r1",
      "m1",
      expect.objectContaining({ historyPage: 3 }),
    );

    await userEvent.click(screen.getByTestId("month-3"));
    await waitFor(() => expect(screen.getByTestId("history-footer")).toHaveTextContent("Página 1 de 5"));
    expect(api.getRiderActivity).toHaveBeenLastCalledWith(
      "r1",
      "m1",
      expect.objectContaining({ year: 2026, month: 3, historyPage: 1 }),
    );
  });
});
