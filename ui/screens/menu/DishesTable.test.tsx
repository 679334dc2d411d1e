// The dish list's filter on a full menu: what it finds, and which rows it draws again. A row's
// drawing is counted through `grossMargin`, which every row calls once per render with its dish.

import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeWindowWidth, type FakeWindowWidth } from "../shared/testing/windowWidth";
import { makeDish } from "./testing/dishes";

vi.mock("./DishesProvider", () => ({ useDishes: () => ({ updateDish: vi.fn(), removeDish: vi.fn() }) }));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1", profile: { timezone: "America/Sao_Paulo" } }),
}));
vi.mock("./dishListRules", async (importOriginal) => {
  const real = await importOriginal<typeof import("./dishListRules")>();
  return { ...real, grossMargin: vi.fn(real.grossMargin) };
});

const { DishesTable } = await import("./DishesTable");
const { grossMargin } = await import("./dishListRules");

// 200 dishes; every tenth is a burger, the first of them "Hambúrguer Duplo".
const menu = Array.from({ length: 200 }, (_, i) =>
  makeDish(`d${String(i).padStart(3, "0")}`, {
    name: i % 10 === 0 ? (i === 0 ? "Hambúrguer Duplo" : `Hambúrguer ${i}`) : `Pizza ${i}`,
    price: 30 + i,
  }),
);
const shownIds = () =>
  screen.getAllByRole("row").flatMap((row) => (row.dataset.dishId ? [row.dataset.dishId] : []));

beforeAll(() => {
  // Radix Select relies on pointer capture and scrolling, which the test DOM lacks.
  Object.assign(Element.prototype, {
    hasPointerCapture: () => false,
    releasePointerCapture: () => undefined,
    scrollIntoView: () => undefined,
  });
});

let width: FakeWindowWidth;
beforeEach(() => {
  width = fakeWindowWidth(1280);
});
afterEach(() => {
  width.restore();
  vi.clearAllMocks();
});

describe("dish list filter", () => {
  it("finds the matching dishes as the operator types, ignoring case and keeping accents apart", async () => {
    render(<DishesTable dishes={menu} />);
    const user = userEvent.setup();
    const filter = screen.getByLabelText("Filtrar");
    await user.type(filter, "HAMBÚR");
    expect(filter).toHaveValue("HAMBÚR");
    await waitFor(() =>
      expect(shownIds()).toEqual([
        "d000",
        "d010",
        "d020",
        "d030",
        "d040",
        "d050",
        "d060",
        "d070",
        "d080",
        "d090",
      ]),
    );
    expect(screen.getByText("Página 1 de 2")).toBeInTheDocument(); // the list's page count follows it
    await user.type(filter, "GUER dup");
    await waitFor(() => expect(shownIds()).toEqual(["d000"]));
    await user.clear(filter);
    await user.type(filter, "hambur");
    expect(await screen.findByText("Adicione pratos.")).toBeInTheDocument();
  });

  it("filters ids on the id column", async () => {
    render(<DishesTable dishes={menu} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole("combobox", { name: "Selecione uma coluna" }));
    await user.click(await screen.findByRole("option", { name: "ID" }));
    expect(screen.getByLabelText("Filtrar")).toHaveAttribute("placeholder", "Filtrar por id...");
    await user.type(screen.getByLabelText("Filtrar"), "D19");
    expect(screen.getByLabelText("Filtrar")).toHaveValue("D19");
    await waitFor(() =>
      expect(shownIds()).toEqual([
        "d190",
        "d191",
        "d192",
        "d193",
        "d194",
        "d195",
        "d196",
        "d197",
        "d198",
        "d199",
      ]),
    );
  });

  it("draws only the rows a key brought onto the page; the rows that stay are not drawn again", async () => {
    render(<DishesTable dishes={menu} />);
    const user = userEvent.setup();
    await user.type(screen.getByLabelText("Filtrar"), "Hambúrguer");
    await waitFor(() => expect(shownIds()).toHaveLength(10));
    const before = shownIds();
    vi.mocked(grossMargin).mockClear();
    await user.type(screen.getByLabelText("Filtrar"), " 1");
    // "Hambúrguer 1…": 10, 100, 110 … 190 stayed or came; d010 alone was on the page before.
    await waitFor(() =>
      expect(shownIds()).toEqual([
        "d010",
        "d100",
        "d110",
        "d120",
        "d130",
        "d140",
        "d150",
        "d160",
        "d170",
        "d180",
      ]),
    );
    const drawnPrices = vi.mocked(grossMargin).mock.calls.map(([price]) => price);
    expect(before).toContain("d010");
    expect(drawnPrices).not.toContain(menu[10].price);
    expect(drawnPrices).toHaveLength(9);
    expect(within(screen.getByRole("table")).getAllByRole("row")).toHaveLength(11);
  });
});
