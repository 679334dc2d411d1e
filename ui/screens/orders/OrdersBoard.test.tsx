import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { Rider } from "../../api/types";
import { BluetoothPrinterProvider } from "../../printing/BluetoothPrinterProvider";
import { fakeWindowWidth } from "../shared/testing/windowWidth";
import type { OrdersValue } from "./OrdersProvider";
import { confirmationMatches } from "./status";
import { fakeOrdersValue, makeOrder } from "./testing/orders";

const state = vi.hoisted(() => ({ value: null as unknown as OrdersValue }));
vi.mock("./OrdersProvider", () => ({ useOrders: () => state.value }));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1" }),
}));
const riders = vi.hoisted(() => ({ listRiders: vi.fn<() => Promise<Rider[]>>() }));
vi.mock("../../api/riders", () => riders);

const { OrdersBoard } = await import("./OrdersBoard");
const { pendingBadge } = await import("../frame/sections");

function board(partial: Partial<OrdersValue>) {
  state.value = fakeOrdersValue(partial);
  return render(
    <MemoryRouter>
      <OrdersBoard />
    </MemoryRouter>,
  );
}

beforeAll(() => {
  // Radix Select relies on pointer capture and scrolling, which jsdom lacks.
  Object.assign(Element.prototype, {
    hasPointerCapture: () => false,
    releasePointerCapture: () => undefined,
    scrollIntoView: () => undefined,
  });
});

afterEach(() => vi.clearAllMocks());

describe("orders board", () => {
  it("shows orders in progress, the pending count and the pages", async () => {
    const pending = Array.from({ length: 150 }, (_, index) => makeOrder(`p${index + 1}`));
    board({
      orders: [
        makeOrder("d1", "delivered"),
        makeOrder("c1", "canceled"),
        makeOrder("k1", "preparing"),
        ...pending,
      ],
      kitchenPrinterConfigured: false,
      isOrderUnprinted: (id) => id === "k1",
    });
    expect(screen.getByRole("button", { name: "Novos (150)" })).toBeInTheDocument();
    expect(pendingBadge(150)).toBe("99+");
    expect(screen.getByText("Sem impressora conectada — comandas não serão impressas.")).toBeInTheDocument();
    expect(screen.getByText("Página 1 de 16")).toBeInTheDocument();
    expect(screen.queryByTestId("order-card-d1")).toBeNull();
    expect(screen.queryByTestId("order-card-c1")).toBeNull();
    const preparing = screen.getByTestId("order-card-k1");
    expect(within(preparing).getAllByTestId("unprinted-marker").length).toBeGreaterThan(0);
    expect(within(preparing).getByRole("button", { name: "Entregar" })).toBeInTheDocument();
    expect(screen.getByTestId("orders-footer")).toHaveTextContent("— 153 pedido(s) neste dia.");

    await userEvent.click(screen.getByRole("button", { name: "Novos (150)" }));
    expect(screen.queryByTestId("order-card-k1")).toBeNull();
    expect(screen.getByText("Página 1 de 15")).toBeInTheDocument();
  });

  it("makes a newly arrived order stand out while it is pending", () => {
    board({
      orders: [makeOrder("o1"), makeOrder("o2", "preparing"), makeOrder("o3")],
      newOrderIds: new Set(["o1", "o2"]),
    });
    expect(screen.getByTestId("order-card-o1")).toHaveAttribute("data-new", "true");
    expect(screen.getByTestId("order-card-o2")).not.toHaveAttribute("data-new");
    expect(screen.getByTestId("order-card-o3")).not.toHaveAttribute("data-new");
  });

  it("moves a pending order on with 'Preparar' and reports a failure", async () => {
    const advanceStatus = vi.fn().mockRejectedValue(new Error(""));
    board({ orders: [makeOrder("o1")], advanceStatus });
    await userEvent.click(screen.getByRole("button", { name: "Preparar" }));
    expect(advanceStatus).toHaveBeenCalledWith("o1");
    const alert = await screen.findByRole("alertdialog");
    expect(alert).toHaveTextContent("Não foi possível atualizar");
    expect(alert).toHaveTextContent("Falha ao atualizar o status.");
  });

  it("cancels only after the typed confirmation matches and a reason is chosen", async () => {
    const cancelOrder = vi.fn().mockResolvedValue(makeOrder("o7", "canceled"));
    board({
      orders: [makeOrder("o7", "preparing", { number: 7, code: "AB12", customer: "Ana" })],
      cancelOrder,
    });
    await userEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("O pedido #7 · AB12 de Ana será cancelado.");
    const confirm = within(dialog).getByRole("button", { name: "Cancelar pedido" });
    await userEvent.type(
      within(dialog).getByLabelText(/Digite o número da comanda 7 ou o código AB12/),
      "  ab12 ",
    );
    expect(confirm).toBeDisabled(); // no reason yet
    await userEvent.click(within(dialog).getByRole("combobox", { name: "Motivo" }));
    await userEvent.click(await screen.findByRole("option", { name: "Cliente não atendeu" }));
    expect(confirm).toBeEnabled();
    await userEvent.click(confirm);
    expect(cancelOrder).toHaveBeenCalledWith("o7", "ab12", "customer_unavailable", "");
  });
});

describe("cancel confirmation", () => {
  it.each([
    [{ number: 7, code: "AB12" }, "ab12", true],
    [{ number: 7, code: "AB12" }, " 7 ", true],
    [{ number: 7, code: "AB12" }, "AB1", false],
    [{ number: 7, code: "" }, "7", true],
    [{ number: 7, code: "" }, "", false],
    [{ number: 17, code: "" }, "7", false],
  ])("%j typed %j → %s", (order, typed, expected) => {
    expect(confirmationMatches(order, typed)).toBe(expected);
  });
});

const rider = (id: string, name: string): Rider => ({
  id,
  restaurantId: "r1",
  name,
  phone: "11987654321",
  active: true,
  createdAt: "",
  updatedAt: "",
});

type User = ReturnType<typeof userEvent.setup>;

async function choose(user: User, label: string, option: string | RegExp) {
  await user.click(screen.getByRole("combobox", { name: label }));
  await user.click(await screen.findByRole("option", { name: option }));
}

const dialog = (name: string) => screen.getByRole("dialog", { name });
const printWidth = () =>
  within(dialog("Imprimir comanda")).getByRole("combobox", { name: "Largura do papel" });

describe("a dialog opened on the wide board", () => {
  // Each case opens its dialog at 1280 px, changes something in it, and the window narrows to 600 px.
  it.each([
    {
      dialog: "the print dialog opened from the details",
      status: "pending" as const,
      open: async (user: User) => {
        await user.click(
          within(screen.getByTestId("order-row-o7")).getByRole("button", { name: "Detalhes do pedido" }),
        );
        await user.click(within(dialog("Pedido 7")).getByRole("button", { name: "Imprimir" }));
      },
      change: (user: User) => choose(user, "Largura do papel", "58 mm"),
      kept: () => expect(printWidth()).toHaveTextContent("58 mm"),
    },
    {
      dialog: "the print dialog opened from the not-printed mark",
      status: "preparing" as const,
      open: (user: User) =>
        user.click(
          within(screen.getByTestId("order-row-o7")).getByRole("button", { name: "Comanda não impressa" }),
        ),
      change: (user: User) => choose(user, "Largura do papel", "58 mm"),
      kept: () => expect(printWidth()).toHaveTextContent("58 mm"),
    },
    {
      dialog: "the details",
      status: "pending" as const,
      open: (user: User) => user.click(within(screen.getByTestId("order-row-o7")).getByText("Cliente o7")),
      change: async () => undefined,
      kept: () => expect(dialog("Pedido 7")).toHaveTextContent("X-Burger"),
    },
    {
      dialog: "the cancel dialog",
      status: "pending" as const,
      open: (user: User) =>
        user.click(within(screen.getByTestId("order-row-o7")).getByRole("button", { name: "Cancelar" })),
      change: (user: User) =>
        user.type(within(dialog("Cancelar pedido")).getByLabelText(/Digite o número da comanda 7/), "7"),
      kept: () =>
        expect(within(dialog("Cancelar pedido")).getByLabelText(/Digite o número da comanda 7/)).toHaveValue(
          "7",
        ),
    },
    {
      dialog: "the dispatch dialog",
      status: "preparing" as const,
      open: (user: User) =>
        user.click(within(screen.getByTestId("order-row-o7")).getByRole("button", { name: "Entregar" })),
      change: (user: User) => choose(user, "Motoboy (opcional)", /^Bia/),
      kept: () => {
        expect(
          within(dialog("Enviar pedido 7")).getByRole("combobox", { name: "Motoboy (opcional)" }),
        ).toHaveTextContent("Bia");
        expect(riders.listRiders).toHaveBeenCalledTimes(1);
      },
    },
  ])("stays open with its state when the window narrows: $dialog", async ({ status, open, change, kept }) => {
    riders.listRiders.mockResolvedValue([rider("m1", "Ana"), rider("m2", "Bia")]);
    const window_ = fakeWindowWidth(1280);
    try {
      state.value = fakeOrdersValue({
        orders: [makeOrder("o7", status, { number: 7 })],
        unprintedOrderIds: new Set(["o7"]),
      });
      const user = userEvent.setup();
      render(
        <MemoryRouter>
          <BluetoothPrinterProvider>
            <OrdersBoard />
          </BluetoothPrinterProvider>
        </MemoryRouter>,
      );
      await open(user);
      await change(user);
      kept();

      window_.resize(600);
      expect(screen.queryByTestId("order-row-o7")).toBeNull();
      expect(screen.getByTestId("order-card-o7")).toBeInTheDocument();
      kept();
    } finally {
      window_.restore();
    }
  });
});
