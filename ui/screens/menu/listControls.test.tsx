import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Dish } from "../../api/types";
import { makeDish } from "./testing/dishes";

const dishes = vi.hoisted(() => ({ updateDish: vi.fn(), removeDish: vi.fn() }));
vi.mock("./DishesProvider", () => ({ useDishes: () => dishes }));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1", profile: { timezone: "America/Sao_Paulo" } }),
}));

const { InlineMoneyEditor } = await import("./InlineMoneyEditor");
const { MenuSwitch, PauseSwitch } = await import("./DishSwitches");
const { DeleteDishButton } = await import("./DeleteDishDialog");

afterEach(() => vi.clearAllMocks());

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((ok) => {
    resolve = ok;
  });
  return { promise, resolve };
}

describe("inline price", () => {
  it.each([
    ["a list price asks first", true, "Preço"],
    ["a cost is saved at once", false, "Custo"],
  ])("set to zero: %s", async (_case, askOnZero, label) => {
    const onSave = vi.fn(async () => undefined);
    render(<InlineMoneyEditor label={label} saved={6.7} onSave={onSave} askOnZero={askOnZero} />);
    const user = userEvent.setup();
    await user.click(screen.getByLabelText(label));
    await user.keyboard("{Backspace>3}");
    expect(screen.getByLabelText(label)).toHaveValue("R$\u00a00,00");
    await user.keyboard("{Enter}");
    if (askOnZero) {
      expect(screen.getByRole("alertdialog", { name: "Preço zerado" })).toBeVisible();
      await user.click(screen.getByRole("button", { name: "Voltar" }));
      expect(onSave).not.toHaveBeenCalled();
      await user.click(screen.getByRole("button", { name: `Confirmar ${label.toLowerCase()}` }));
      await user.click(screen.getByRole("button", { name: "Continuar" }));
    }
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(onSave).toHaveBeenCalledWith(0);
  });
});

describe("list switches", () => {
  it.each([
    ["No Cardápio", (dish: Dish) => <MenuSwitch dish={dish} />],
    ["Pausar hoje", (dish: Dish) => <PauseSwitch dish={dish} />],
  ])("%s takes no second click while its change is in flight", async (name, view) => {
    const answer = deferred<Dish>();
    dishes.updateDish.mockReturnValue(answer.promise);
    render(view(makeDish("d1")));
    const user = userEvent.setup();
    const toggle = screen.getByRole("switch", { name });
    await user.click(toggle);
    expect(toggle).toBeDisabled();
    await user.click(toggle);
    expect(dishes.updateDish).toHaveBeenCalledTimes(1);
    await act(async () => answer.resolve(makeDish("d1")));
    expect(toggle).toBeEnabled();
  });
});

describe("deleting a dish", () => {
  it("accepts the name without the spaces stored around it", async () => {
    dishes.removeDish.mockResolvedValue(undefined);
    render(<DeleteDishButton dish={makeDish("d1", { name: " Pizza Calabresa " })} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Excluir prato" }));
    await user.type(screen.getByLabelText("Digite Pizza Calabresa para confirmar"), "Pizza Calabresa");
    await user.click(screen.getByRole("button", { name: "Excluir definitivamente" }));
    expect(dishes.removeDish).toHaveBeenCalledWith("d1");
  });
});
