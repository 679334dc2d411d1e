import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { PrintOrderDialogProps } from "../../printing/PrintOrderDialog";
import type { OrdersValue } from "./OrdersProvider";
import { fakeOrdersValue, makeOrder } from "./testing/orders";

const state = vi.hoisted(() => ({ value: null as unknown as OrdersValue }));
vi.mock("./OrdersProvider", () => ({ useOrders: () => state.value }));
// The real dialog is covered by its own tests and the desktop suite; here it only prints or closes.
vi.mock("../../printing/PrintOrderDialog", () => ({
  PrintOrderDialog: ({ order, onPrintSuccess, onOpenChange, autoPrint }: PrintOrderDialogProps) => (
    <div role="dialog" aria-label={`Imprimir ${order?.number}`} data-auto={String(autoPrint)}>
      <button
        onClick={async () => {
          await onPrintSuccess?.();
          onOpenChange(false);
        }}
      >
        Imprimir
      </button>
      <button onClick={() => onOpenChange(false)}>Fechar</button>
    </div>
  ),
}));

const { UnprintedSummary, ticketsToPrint } = await import("./UnprintedSummary");
const { UnprintedMarker } = await import("./UnprintedMarker");
const { BoardDialogsHost } = await import("./BoardDialogs");

const orders = [
  makeOrder("o7", "preparing"),
  makeOrder("o5", "pending"),
  makeOrder("o6", "delivered"),
  makeOrder("o3", "canceled"),
  makeOrder("o4", "delivering"),
  makeOrder("o2", "preparing"),
];

describe("tickets still to print", () => {
  it("are the marked orders in progress, oldest first", () => {
    const marked = new Set(["o7", "o5", "o6", "o3", "o4"]);
    expect(ticketsToPrint(orders, marked).map((order) => order.id)).toEqual(["o4", "o5", "o7"]);
  });

  it("are counted on the board in the singular and the plural, and absent when none", () => {
    state.value = fakeOrdersValue({ orders, unprintedOrderIds: new Set(["o7"]) });
    const { rerender } = render(<UnprintedSummary />);
    expect(screen.getByTestId("unprinted-summary")).toHaveTextContent("1 comanda não impressa");
    state.value = fakeOrdersValue({ orders, unprintedOrderIds: new Set(["o7", "o2"]) });
    rerender(<UnprintedSummary />);
    expect(screen.getByTestId("unprinted-summary")).toHaveTextContent("2 comandas não impressas");
    state.value = fakeOrdersValue({ orders, unprintedOrderIds: new Set(["o6"]) });
    rerender(<UnprintedSummary />);
    expect(screen.queryByTestId("unprinted-summary")).toBeNull();
  });
});

describe("printing them", () => {
  it("prints them one after another with one action, marking each printed", async () => {
    state.value = fakeOrdersValue({ orders, unprintedOrderIds: new Set(["o7", "o5", "o4"]) });
    const user = userEvent.setup();
    render(<UnprintedSummary />);
    await user.click(screen.getByRole("button", { name: "Imprimir todas" }));
    for (const number of [4, 5, 7]) {
      const dialog = screen.getByRole("dialog");
      expect(dialog).toHaveAccessibleName(`Imprimir ${number}`);
      await user.click(screen.getByRole("button", { name: "Imprimir" }));
    }
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(vi.mocked(state.value.markOrderPrinted).mock.calls).toEqual([["o4"], ["o5"], ["o7"]]);
  });

  it("stops when a dialog is closed without printing", async () => {
    state.value = fakeOrdersValue({ orders, unprintedOrderIds: new Set(["o7", "o5"]) });
    const user = userEvent.setup();
    render(<UnprintedSummary />);
    await user.click(screen.getByRole("button", { name: "Imprimir todas" }));
    await user.click(screen.getByRole("button", { name: "Fechar" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(state.value.markOrderPrinted).not.toHaveBeenCalled();
  });

  it("opens the print dialog of the marked order from its mark, without printing by itself", async () => {
    state.value = fakeOrdersValue({ orders, unprintedOrderIds: new Set(["o7"]) });
    const openDetails = vi.fn();
    const user = userEvent.setup();
    render(
      <BoardDialogsHost>
        <div onClick={openDetails}>
          <UnprintedMarker order={orders[0]} />
        </div>
      </BoardDialogsHost>,
    );
    await user.click(screen.getByRole("button", { name: "Comanda não impressa" }));
    expect(screen.getByRole("dialog")).toHaveAccessibleName("Imprimir 7");
    expect(screen.getByRole("dialog")).toHaveAttribute("data-auto", "false");
    await user.click(screen.getByRole("button", { name: "Imprimir" }));
    expect(state.value.markOrderPrinted).toHaveBeenCalledWith("o7");
    expect(openDetails).not.toHaveBeenCalled();
  });
});
