import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CreateOrderInput } from "../../api/orders";
import type { Customer, RestaurantProfile } from "../../api/types";
import { makeOrder } from "../orders/testing/orders";
import type { CounterLaunch } from "../orders/counterLaunch";
import { burger, customer, profileWith, soda } from "./testing/fixtures";

const api = vi.hoisted(() => ({
  listCustomers: vi.fn<(rid: string) => Promise<Customer[]>>(),
  createCustomer: vi.fn(),
}));
const orders = vi.hoisted(() => ({
  createOrder: vi.fn<(input: CreateOrderInput, totalCents: number) => Promise<unknown>>(),
}));
const session = vi.hoisted(() => ({ restaurantId: "r1", profile: null as RestaurantProfile | null }));
vi.mock("../../api/customers", () => api);
vi.mock("../../api/postalCode", () => ({ lookupPostalCode: vi.fn() }));
vi.mock("../../session/RestaurantProfileProvider", () => ({ useRestaurantProfile: () => session }));
vi.mock("../orders/OrdersProvider", () => ({ useOrders: () => orders }));
vi.mock("../menu/DishesProvider", () => ({
  DishesProvider: ({ children }: { children: ReactNode }) => children,
  useDishes: () => ({ dishes: [burger, soda, { ...soda, id: "d-off", name: "Suco", availability: false }] }),
}));

const { NewOrderDialog } = await import("./NewOrderDialog");

const onOpenChange = vi.fn();
const onLaunchNotice = vi.fn();

function launched(extra: Partial<CounterLaunch> = {}): CounterLaunch {
  return { order: makeOrder("c12"), alreadyLaunched: false, acceptFailure: null, ...extra };
}

async function openDialog() {
  render(<NewOrderDialog open onOpenChange={onOpenChange} onLaunchNotice={onLaunchNotice} />);
  await waitFor(() => expect(screen.getByLabelText("Cliente")).toBeEnabled());
}

async function expectAlert(message: string) {
  const alert = await screen.findByRole("alertdialog");
  expect(alert).toHaveTextContent(message);
  await userEvent.click(within(alert).getByRole("button", { name: "Entendi" }));
}

beforeEach(() => {
  session.profile = profileWith({ min_order_cents: 3000 });
  const noCity = { ...customer.address, city: "" };
  api.listCustomers.mockResolvedValue([
    customer,
    { name: "João", whatsapp: "(81) 3333-4444", address: noCity },
  ]);
});

afterEach(() => vi.clearAllMocks());

describe("counter order", () => {
  it("offers the available dishes with chips of their categories and searches by name or category", async () => {
    await openDialog();
    expect(screen.queryByText("Suco")).toBeNull();
    const chips = within(screen.getByRole("group", { name: "Categorias" })).getAllByRole("button");
    expect(chips.map((chip) => chip.textContent)).toEqual(["Todos", "Hambúrguer", "Refrigerante"]);
    expect(screen.getByTestId("dish-d-burger")).toHaveTextContent("Toque para montar");
    expect(screen.getByTestId("dish-d-soda")).toHaveTextContent("Toque para adicionar");
    await userEvent.type(screen.getByLabelText("Buscar no cardápio"), "refri");
    expect(screen.queryByTestId("dish-d-burger")).toBeNull();
    expect(screen.getByTestId("dish-d-soda")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Hambúrguer" }));
    expect(screen.getByText("Nenhum prato disponível nesta busca.")).toBeInTheDocument();
  });

  it("checks the launch in order and sends the composed order", async () => {
    orders.createOrder.mockResolvedValue(launched());
    await openDialog();
    expect(screen.getByLabelText("Pagamento")).toHaveValue("CASH");
    const launch = screen.getByRole("button", { name: "Lançar pedido" });

    await userEvent.click(launch);
    await expectAlert("Selecione o cliente.");
    await userEvent.selectOptions(screen.getByLabelText("Cliente"), "(81) 98888-7777");
    expect(screen.getByTestId("customer-address")).toHaveTextContent(
      "Rua da Aurora, 10 - Apto 2, Boa Vista - Recife/PE, CEP 50000-000",
    );
    await userEvent.click(launch);
    await expectAlert("Adicione pelo menos um item à comanda.");

    await userEvent.click(screen.getByTestId("dish-d-burger"));
    const composer = screen.getByTestId("composer");
    expect(within(composer).getByTestId("composer-price")).toHaveTextContent("R$ 22,50");
    await userEvent.click(within(composer).getByRole("button", { name: "Mal passado" }));
    await userEvent.click(
      within(within(composer).getByRole("group", { name: "Bacon" })).getByRole("button", {
        name: "Aumentar",
      }),
    );
    await userEvent.type(within(composer).getByLabelText("Observação"), "sem cebola");
    expect(within(composer).getByTestId("composer-price")).toHaveTextContent("R$ 24,00");
    await userEvent.click(within(composer).getByRole("button", { name: "Adicionar à comanda" }));

    const summary = screen.getByTestId("ticket-summary");
    expect(screen.getByTestId("ticket-line")).toHaveTextContent("Mal passado · Bacon · sem cebola");
    expect(summary).toHaveTextContent("Pedido mínimo: R$ 30,00");
    expect(summary).toHaveTextContent("Entrega");
    await userEvent.click(launch);
    await expectAlert("Pedido mínimo de R$ 30,00. Adicione mais itens.");

    await userEvent.click(screen.getByTestId("dish-d-soda"));
    await userEvent.click(screen.getByTestId("dish-d-soda"));
    expect(screen.getAllByTestId("ticket-line")).toHaveLength(2);
    expect(summary).toHaveTextContent("3 itens");
    expect(screen.getByTestId("ticket-total")).toHaveTextContent("R$ 42,00");

    await userEvent.type(screen.getByLabelText("Troco para (R$)"), "-5");
    await userEvent.click(launch);
    await expectAlert("Informe um valor de troco válido.");
    await userEvent.clear(screen.getByLabelText("Troco para (R$)"));
    await userEvent.type(screen.getByLabelText("Troco para (R$)"), "50,5");
    await userEvent.click(launch);

    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(onLaunchNotice).not.toHaveBeenCalled();
    const [input, total] = orders.createOrder.mock.calls[0];
    expect(total).toBe(4200); // the total shown, delivery included
    expect(input).toMatchObject({
      customerName: "Maria Silva",
      paymentMethodCode: "CASH",
      changeCents: 50.5,
    });
    expect(input.items).toEqual([
      {
        dishId: "d-burger",
        quantity: 1,
        note: "sem cebola",
        choiceOptionIds: ["o-rare"],
        addons: [{ optionId: "a-bacon", quantity: 1 }],
      },
      { dishId: "d-soda", quantity: 2, note: "", choiceOptionIds: [], addons: [] },
    ]);
  });

  it("refuses a neighbourhood outside the zones and shows the failure of the creation", async () => {
    session.profile = profileWith({
      delivery_fee_mode: "zone",
      delivery_neighborhoods: [
        { neighborhood_name: "Boa Vista", city: "Olinda", state: "PE", fee_cents: 500 },
      ],
    });
    orders.createOrder.mockRejectedValue(new Error(""));
    await openDialog();
    await userEvent.selectOptions(screen.getByLabelText("Cliente"), "(81) 98888-7777");
    await userEvent.click(screen.getByTestId("dish-d-soda"));
    expect(screen.getByTestId("ticket-summary")).toHaveTextContent("Fora da área");
    await userEvent.click(screen.getByRole("button", { name: "Lançar pedido" }));
    await expectAlert("O bairro do cliente está fora da área de entrega configurada.");

    // Without a city the neighbourhood is served from any city.
    await userEvent.selectOptions(screen.getByLabelText("Cliente"), "(81) 3333-4444");
    expect(screen.getByTestId("ticket-summary")).toHaveTextContent("EntregaR$ 5,00");
    await userEvent.click(screen.getByRole("button", { name: "Lançar pedido" }));
    await expectAlert("Falha ao criar o pedido.");
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  // Once the order exists the dialog closes: a retry from it would send the order to the kitchen twice.
  it.each<[string, Partial<CounterLaunch>, { title: string; message: string }]>([
    [
      "created, but not moved to preparation",
      { acceptFailure: "Transição inválida." },
      { title: "Pedido lançado, mas não foi para Em preparo.", message: "Transição inválida." },
    ],
    [
      "its lost answer found on the list",
      { alreadyLaunched: true },
      { title: "Pedido já lançado", message: "Este pedido já foi lançado: #12" },
    ],
  ])("closes and tells when the order was %s", async (_, extra, notice) => {
    orders.createOrder.mockResolvedValue(launched(extra));
    await openDialog();
    await userEvent.selectOptions(screen.getByLabelText("Cliente"), "(81) 98888-7777");
    for (let i = 0; i < 5; i++) await userEvent.click(screen.getByTestId("dish-d-soda"));
    await userEvent.type(screen.getByLabelText("Troco para (R$)"), "50");
    await userEvent.click(screen.getByRole("button", { name: "Lançar pedido" }));
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(onLaunchNotice).toHaveBeenCalledWith(notice);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("tells when the customers cannot be loaded", async () => {
    api.listCustomers.mockRejectedValue(new Error(""));
    render(<NewOrderDialog open onOpenChange={onOpenChange} />);
    await expectAlert("Falha ao carregar os clientes.");
  });
});
