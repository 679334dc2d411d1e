import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Dish } from "../../api/types";
import { deferred } from "../../printing/testing/fakeBridge";
import { makeDish } from "./testing/dishes";

const backend = vi.hoisted(() => ({
  listDishes: vi.fn<(rid: string) => Promise<Dish[]>>(),
  createDish: vi.fn<(rid: string, body: unknown) => Promise<Dish>>(),
  updateDish: vi.fn<(rid: string, id: string, body: unknown) => Promise<Dish>>(),
  deleteDish: vi.fn<(rid: string, id: string) => Promise<void>>(),
}));
const session = vi.hoisted(() => ({ restaurantId: "r1" as string | null }));

vi.mock("../../api/dishes", () => backend);
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: session.restaurantId }),
}));

const { DishesProvider, useDishes } = await import("./DishesProvider");

const wrapper = ({ children }: { children: ReactNode }) => <DishesProvider>{children}</DishesProvider>;
const mount = () => renderHook(() => useDishes(), { wrapper });

const input = {
  name: " X-Salada ",
  category: "hamburger",
  price: 25.5,
  cost: 10,
  availability: true,
  ingredients: [],
  choiceGroups: [],
  addonGroups: [],
};

beforeEach(() => {
  session.restaurantId = "r1";
});
afterEach(() => vi.clearAllMocks());

describe("DishesProvider", () => {
  it("loads the active restaurant's dishes", async () => {
    backend.listDishes.mockResolvedValue([makeDish("d1"), makeDish("d2")]);
    const { result } = mount();
    expect(result.current.isLoading).toBe(true);
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current.dishes.map((dish) => dish.id)).toEqual(["d1", "d2"]);
    expect(backend.listDishes).toHaveBeenCalledWith("r1");
    expect(result.current.errorMessage).toBeNull();
  });

  it("empties the list and keeps the message when loading fails, with a fallback for blank ones", async () => {
    backend.listDishes.mockResolvedValueOnce([makeDish("d1")]);
    const { result } = mount();
    await waitFor(() => expect(result.current.dishes).toHaveLength(1));

    backend.listDishes.mockRejectedValueOnce(new Error("Sem conexão com o servidor."));
    act(() => result.current.reload());
    await waitFor(() => expect(result.current.errorMessage).toBe("Sem conexão com o servidor."));
    expect(result.current.dishes).toEqual([]);

    backend.listDishes.mockRejectedValueOnce(new Error("  "));
    act(() => result.current.reload());
    await waitFor(() => expect(result.current.errorMessage).toBe("Falha ao carregar os pratos."));
    expect(result.current.isLoading).toBe(false);
  });

  it("without a restaurant shows nothing, loads nothing and refuses every change", async () => {
    session.restaurantId = null;
    const { result } = mount();
    expect(result.current).toMatchObject({ dishes: [], isLoading: false, errorMessage: null });
    expect(backend.listDishes).not.toHaveBeenCalled();
    await expect(result.current.createDish(input)).rejects.toThrow("Restaurante não selecionado.");
    await expect(result.current.updateDish("d1", { price: 1 })).rejects.toThrow(
      "Restaurante não selecionado.",
    );
    await expect(result.current.removeDish("d1")).rejects.toThrow("Restaurante não selecionado.");
    expect(backend.createDish).not.toHaveBeenCalled();
    expect(backend.updateDish).not.toHaveBeenCalled();
    expect(backend.deleteDish).not.toHaveBeenCalled();
  });

  it("drops a list that arrives after the restaurant changed", async () => {
    const late = deferred<Dish[]>();
    backend.listDishes.mockReturnValueOnce(late.promise).mockResolvedValueOnce([makeDish("b1")]);
    const { result, rerender } = mount();
    session.restaurantId = "r2";
    rerender();
    await waitFor(() => expect(result.current.dishes.map((dish) => dish.id)).toEqual(["b1"]));
    await act(async () => late.resolve([makeDish("a1")]));
    expect(result.current.dishes.map((dish) => dish.id)).toEqual(["b1"]);
  });

  it("appends a created dish, replaces an updated one and drops a removed one", async () => {
    backend.listDishes.mockResolvedValue([makeDish("d1"), makeDish("d2")]);
    const { result } = mount();
    await waitFor(() => expect(result.current.dishes).toHaveLength(2));

    backend.createDish.mockResolvedValue(makeDish("d3"));
    await act(() => result.current.createDish(input));
    expect(backend.createDish.mock.calls[0]).toEqual([
      "r1",
      expect.objectContaining({ name: "X-Salada", price_cents: 2550, status: "draft" }),
    ]);

    backend.updateDish.mockResolvedValue(makeDish("d1", { price: 40 }));
    await act(() => result.current.updateDish("d1", { price: 40 }));
    expect(backend.updateDish).toHaveBeenCalledWith("r1", "d1", { price_cents: 4000 });

    backend.deleteDish.mockResolvedValue();
    await act(() => result.current.removeDish("d2"));
    expect(backend.deleteDish).toHaveBeenCalledWith("r1", "d2");
    expect(result.current.dishes.map((dish) => [dish.id, dish.price])).toEqual([
      ["d1", 40],
      ["d3", 30],
    ]);
  });

  it("sends nothing when the body cannot be built", async () => {
    backend.listDishes.mockResolvedValue([]);
    const { result } = mount();
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    const group = { id: "g", title: "Ponto", available: true, unavailableUntil: null, options: [] };
    await expect(result.current.createDish({ ...input, choiceGroups: [group] })).rejects.toThrow(
      "Preencha o título e pelo menos 2 opções em cada grupo de escolha.",
    );
    expect(backend.createDish).not.toHaveBeenCalled();
  });

  it("fails outside its provider with a fixed message", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => renderHook(() => useDishes())).toThrow("useDishes must be used within a DishesProvider");
  });
});
