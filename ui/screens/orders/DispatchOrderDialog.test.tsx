import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { beforeAll, describe, expect, it, vi } from "vitest";
import type { Rider } from "../../api/types";
import { fakeOrdersValue, makeOrder } from "./testing/orders";

const state = vi.hoisted(() => ({ advanceStatus: vi.fn() }));
vi.mock("./OrdersProvider", () => ({
  useOrders: () => fakeOrdersValue({ advanceStatus: state.advanceStatus }),
}));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1" }),
}));
const riders = vi.hoisted(() => ({ listRiders: vi.fn<() => Promise<Rider[]>>() }));
vi.mock("../../api/riders", () => riders);

const { DispatchOrderDialog } = await import("./DispatchOrderDialog");

const rider = (id: string, name: string): Rider => ({
  id,
  restaurantId: "r1",
  name,
  phone: "11987654321",
  active: true,
  createdAt: "",
  updatedAt: "",
});

beforeAll(() => {
  Object.assign(Element.prototype, {
    hasPointerCapture: () => false,
    releasePointerCapture: () => undefined,
    scrollIntoView: () => undefined,
  });
});

describe("DispatchOrderDialog", () => {
  it("goes back to no rider after one was picked", async () => {
    riders.listRiders.mockResolvedValue([rider("m1", "Ana")]);
    state.advanceStatus.mockResolvedValue(makeOrder("o1", "delivering"));
    const user = userEvent.setup();
    render(
      <MemoryRouter>
        <DispatchOrderDialog order={makeOrder("o1", "preparing")} open onOpenChange={vi.fn()} />
      </MemoryRouter>,
    );
    // The only active rider comes pre-selected.
    const trigger = await screen.findByRole("combobox", { name: "Motoboy (opcional)" });
    expect(trigger).toHaveTextContent("Ana");
    await user.click(trigger);
    await user.click(within(await screen.findByRole("listbox")).getByRole("option", { name: "Sem motoboy" }));
    expect(trigger).toHaveTextContent("Selecione ou deixe em branco");
    await user.click(screen.getByRole("button", { name: "Iniciar entrega" }));
    expect(state.advanceStatus).toHaveBeenCalledWith("o1", null);
  });
});
