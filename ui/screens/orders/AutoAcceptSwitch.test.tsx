import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useFakeBridge } from "../../printing/testing/useFakeBridge";
import type { OrdersValue } from "./OrdersProvider";
import { fakeOrdersValue } from "./testing/orders";

const state = vi.hoisted(() => ({ value: null as unknown as OrdersValue }));
vi.mock("./OrdersProvider", () => ({ useOrders: () => state.value }));

const { AutoAcceptSwitch } = await import("./AutoAcceptSwitch");

const fakeBridge = useFakeBridge();
beforeEach(() => {
  fakeBridge.install();
});

function mount(backlog: number, printerReady: boolean | null) {
  state.value = fakeOrdersValue({
    countAutoAcceptBacklog: () => backlog,
    kitchenPrinterConfigured: printerReady,
  });
  render(<AutoAcceptSwitch />);
  return { user: userEvent.setup(), set: state.value.setAutoAcceptOrders };
}

const turnOn = (user: ReturnType<typeof userEvent.setup>) =>
  user.click(screen.getByRole("switch", { name: "Auto-Aceitar" }));

describe("turning automatic acceptance on", () => {
  it("asks nothing when no pending order would be accepted", async () => {
    const { user, set } = mount(0, false);
    await turnOn(user);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(set).toHaveBeenCalledWith(true);
  });

  it.each<[string, number, boolean | null, string]>([
    ["many, no printer", 27, false, "27 pedidos pendentes serão aceitos agora, sem impressão. Continuar?"],
    ["one, no printer", 1, false, "1 pedido pendente será aceito agora, sem impressão. Continuar?"],
    [
      "readiness not known yet",
      2,
      null,
      "2 pedidos pendentes serão aceitos agora, sem impressão. Continuar?",
    ],
    [
      "many, printer ready",
      27,
      true,
      "27 pedidos pendentes serão aceitos agora e terão a comanda impressa. Continuar?",
    ],
    [
      "one, printer ready",
      1,
      true,
      "1 pedido pendente será aceito agora e terá a comanda impressa. Continuar?",
    ],
  ])(
    "asks first with a backlog (%s) and turns it on only when confirmed",
    async (_name, count, ready, text) => {
      const { user, set } = mount(count, ready);
      await turnOn(user);
      const question = await screen.findByRole("alertdialog");
      expect(question).toHaveTextContent(text);
      expect(set).not.toHaveBeenCalled();
      await user.click(screen.getByRole("button", { name: "Continuar" }));
      expect(set).toHaveBeenCalledExactlyOnceWith(true);
      expect(screen.queryByRole("alertdialog")).toBeNull();
    },
  );

  it("cancelling leaves the switch off", async () => {
    const { user, set } = mount(3, true);
    await turnOn(user);
    await user.click(await screen.findByRole("button", { name: "Voltar" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(set).not.toHaveBeenCalled();
    expect(screen.getByRole("switch", { name: "Auto-Aceitar" })).toHaveAttribute("aria-checked", "false");
  });

  it("turns off without asking", async () => {
    state.value = fakeOrdersValue({ autoAcceptOrders: true, countAutoAcceptBacklog: () => 5 });
    render(<AutoAcceptSwitch />);
    await userEvent.setup().click(screen.getByRole("switch", { name: "Auto-Aceitar" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(state.value.setAutoAcceptOrders).toHaveBeenCalledWith(false);
  });
});
