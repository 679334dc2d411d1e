import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CreateOrderInput } from "../../api/orders";
import type { Customer, Dish, RestaurantProfile } from "../../api/types";
import { clickOutside } from "../../components/testing/clickOutside";
import { makeOrder } from "../orders/testing/orders";
import type { CounterLaunch } from "../orders/counterLaunch";
import { burger, customer, fries, profileWith, soda } from "./testing/fixtures";

const api = vi.hoisted(() => ({
  listCustomers: vi.fn<(rid: string) => Promise<Customer[]>>(),
  createCustomer: vi.fn(),
}));
const orders = vi.hoisted(() => ({
  createOrder: vi.fn<(input: CreateOrderInput, totalCents: number) => Promise<unknown>>(),
}));
const dishesApi = vi.hoisted(() => ({
  listDishes: vi.fn<(rid: string) => Promise<Dish[]>>(),
  createDish: vi.fn(),
  updateDish: vi.fn(),
  deleteDish: vi.fn(),
}));
const session = vi.hoisted(() => ({ restaurantId: "r1", profile: null as RestaurantProfile | null }));
vi.mock("../../api/customers", () => api);
vi.mock("../../api/dishes", () => dishesApi);
vi.mock("../../api/postalCode", () => ({ lookupPostalCode: vi.fn() }));
vi.mock("../../session/RestaurantProfileProvider", () => ({ useRestaurantProfile: () => session }));
vi.mock("../orders/OrdersProvider", async () => ({
  ...(await import("../orders/counterLaunch")),
  useOrders: () => orders,
}));

const { NewOrderDialog } = await import("./NewOrderDialog");
const { NewOrderButton } = await import("./NewOrderButton");

const onOpenChange = vi.fn();
const onLaunchNotice = vi.fn();
const offMenu: Dish = { ...soda, id: "d-off", name: "Suco", availability: false };

function launched(extra: Partial<CounterLaunch> = {}): CounterLaunch {
  return { order: makeOrder("c12"), alreadyLaunched: false, acceptFailure: null, ...extra };
}

function renderDialog() {
  render(<NewOrderDialog open onOpenChange={onOpenChange} onLaunchNotice={onLaunchNotice} />);
}

async function openDialog() {
  renderDialog();
  await waitFor(() => expect(screen.getByLabelText("Cliente")).toBeEnabled());
  await screen.findByTestId("dish-d-burger");
}

/** Types into the customer search and clicks the customer whose name starts the option. */
async function chooseCustomer(search: string, name: string) {
  const field = screen.getByRole("combobox", { name: "Cliente" });
  await userEvent.clear(field);
  await userEvent.type(field, search);
  await userEvent.click(screen.getByRole("option", { name: new RegExp(`^${name}`) }));
}

const stepper = (composer: HTMLElement, option: string, button: "Aumentar" | "Diminuir") =>
  within(within(composer).getByRole("group", { name: option })).getByRole("button", { name: button });

async function expectAlert(message: string) {
  const alert = await screen.findByRole("alertdialog");
  expect(alert).toHaveTextContent(message);
  await userEvent.click(within(alert).getByRole("button", { name: "Entendi" }));
}

beforeEach(() => {
  session.profile = profileWith({ min_order_cents: 3000 });
  dishesApi.listDishes.mockResolvedValue([burger, soda, offMenu, fries]);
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
    expect(chips.map((chip) => chip.textContent)).toEqual(["Todos", "Hambúrguer", "Porção", "Refrigerante"]);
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
    await chooseCustomer("98888", "Maria Silva");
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
    await chooseCustomer("maria", "Maria Silva");
    await userEvent.click(screen.getByTestId("dish-d-soda"));
    expect(screen.getByTestId("ticket-summary")).toHaveTextContent("Fora da área");
    await userEvent.click(screen.getByRole("button", { name: "Lançar pedido" }));
    await expectAlert("O bairro do cliente está fora da área de entrega configurada.");

    // Without a city the neighbourhood is served from any city.
    await chooseCustomer("3333", "João");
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
    await chooseCustomer("Maria", "Maria Silva");
    for (let i = 0; i < 5; i++) await userEvent.click(screen.getByTestId("dish-d-soda"));
    await userEvent.click(screen.getByRole("button", { name: "Lançar pedido" }));
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(onLaunchNotice).toHaveBeenCalledWith(notice);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("tells when the customers cannot be loaded, under a title that says so", async () => {
    api.listCustomers.mockRejectedValue(new Error(""));
    renderDialog();
    const alert = await screen.findByRole("alertdialog", { name: "Não foi possível carregar os clientes" });
    expect(alert).toHaveTextContent("Falha ao carregar os clientes.");
  });

  it("finds the customer by name or phone as the operator types", async () => {
    await openDialog();
    const field = screen.getByRole("combobox", { name: "Cliente" });
    const shown = () =>
      within(screen.getByRole("listbox", { name: "Clientes" }))
        .getAllByRole("option")
        .map((option) => option.textContent);
    await userEvent.type(field, "3333");
    expect(shown()).toEqual(["João(81) 3333-4444"]);
    await userEvent.clear(field);
    await userEvent.type(field, "MARIA");
    expect(shown()).toEqual(["Maria Silva(81) 98888-7777"]);

    // Esc closes the list, not the dialog.
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(onOpenChange).not.toHaveBeenCalled();

    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(field).toHaveValue("Maria Silva");
    expect(screen.getByTestId("customer-address")).toHaveTextContent("Rua da Aurora, 10");

    // Typing again searches anew and lets the chosen customer go.
    await userEvent.type(field, "x");
    expect(screen.getByText("Nenhum cliente encontrado.")).toBeInTheDocument();
    expect(screen.queryByTestId("customer-address")).toBeNull();
  });

  it("holds a composition to the add-on limits the menu sets", async () => {
    await openDialog();
    await userEvent.click(screen.getByTestId("dish-d-burger"));
    let composer = screen.getByTestId("composer");
    expect(composer).toHaveTextContent("Até 3 itens");
    await userEvent.click(stepper(composer, "Bacon", "Aumentar"));
    await userEvent.click(stepper(composer, "Bacon", "Aumentar"));
    expect(stepper(composer, "Bacon", "Aumentar")).toBeDisabled(); // its own maximum
    await userEvent.click(stepper(composer, "Queijo", "Aumentar"));
    expect(stepper(composer, "Queijo", "Aumentar")).toBeDisabled(); // the group's maximum
    await userEvent.click(stepper(composer, "Bacon", "Diminuir"));
    expect(stepper(composer, "Queijo", "Aumentar")).toBeEnabled();
    await userEvent.click(within(composer).getByRole("button", { name: "Adicionar à comanda" }));
    expect(screen.getByTestId("ticket-line")).toHaveTextContent("Bem passado · Bacon · Queijo");

    await userEvent.click(screen.getByTestId("dish-d-fries"));
    composer = screen.getByTestId("composer");
    expect(composer).toHaveTextContent("Escolha de 1 a 2 itens");
    await userEvent.click(within(composer).getByRole("button", { name: "Adicionar à comanda" }));
    const alert = await screen.findByRole("alertdialog", { name: "Não foi possível adicionar" });
    expect(alert).toHaveTextContent('Escolha pelo menos 1 item em "Molhos".');
    await userEvent.click(within(alert).getByRole("button", { name: "Entendi" }));
    expect(screen.getAllByTestId("ticket-line")).toHaveLength(1);

    await userEvent.click(stepper(composer, "Ketchup", "Aumentar"));
    await userEvent.click(within(composer).getByRole("button", { name: "Adicionar à comanda" }));
    expect(screen.getAllByTestId("ticket-line")[1]).toHaveTextContent("Ketchup");
  });

  it("takes a whole order from the keyboard", async () => {
    orders.createOrder.mockResolvedValue(launched());
    await openDialog();
    const search = screen.getByLabelText("Buscar no cardápio");
    expect(search).toHaveFocus();

    await userEvent.keyboard("guar{Enter}{Enter}");
    expect(screen.getByTestId("ticket-line")).toHaveTextContent("Guaraná lata");
    expect(screen.getByTestId("ticket-summary")).toHaveTextContent("2 itens");

    await userEvent.clear(search);
    await userEvent.keyboard("{ArrowDown}{ArrowDown}{ArrowUp}");
    expect(search).toHaveAttribute("aria-activedescendant", "dish-tile-d-soda");
    await userEvent.keyboard("{ArrowUp}{Enter}");
    const composer = screen.getByTestId("composer");
    await userEvent.click(within(composer).getByRole("button", { name: "Adicionar à comanda" }));
    expect(screen.getByLabelText("Buscar no cardápio")).toHaveFocus();

    await userEvent.type(screen.getByRole("combobox", { name: "Cliente" }), "joao{Enter}");
    expect(screen.getByRole("combobox", { name: "Cliente" })).toHaveValue("João");
    await userEvent.keyboard("{Control>}{Enter}{/Control}");
    await waitFor(() => expect(orders.createOrder).toHaveBeenCalledTimes(1));
    expect(orders.createOrder.mock.calls[0][0]).toMatchObject({
      customerName: "João",
      items: [
        { dishId: "d-soda", quantity: 2 },
        { dishId: "d-burger", quantity: 1, choiceOptionIds: ["o-well"] },
      ],
    });
  });

  it("names its shortcuts in the buttons' titles and opens from the board with F2", async () => {
    render(<NewOrderButton />);
    expect(screen.getByRole("button", { name: "Novo pedido" })).toHaveAttribute("title", "Novo pedido (F2)");
    await userEvent.keyboard("{F2}");
    const dialog = await screen.findByTestId("new-order-dialog");
    expect(within(dialog).getByRole("button", { name: "Lançar pedido" })).toHaveAttribute(
      "title",
      "Lançar pedido (Ctrl+Enter)",
    );
    // Nothing typed yet: Esc closes at once.
    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByTestId("new-order-dialog")).toBeNull());
  });

  it("asks before a stray Esc or click outside drops the ticket", async () => {
    await openDialog();
    await userEvent.click(screen.getByTestId("dish-d-soda"));
    await userEvent.keyboard("{Escape}");
    const question = screen.getByRole("alertdialog", { name: "Descartar alterações?" });
    await userEvent.click(within(question).getByRole("button", { name: "Continuar editando" }));
    expect(screen.getByTestId("ticket-line")).toHaveTextContent("Guaraná lata");

    await clickOutside();
    await userEvent.click(screen.getByRole("button", { name: "Descartar" }));
    expect(onOpenChange).toHaveBeenCalledExactlyOnceWith(false);
  });
});

describe("dish list of the counter", () => {
  it.each([
    [
      "while it loads",
      () => new Promise<Dish[]>(() => {}),
      () => screen.findByRole("status", { name: "Carregando pratos" }),
    ],
    [
      "with nothing on the menu",
      () => Promise.resolve([offMenu]),
      () => screen.findByText("Nenhum prato à venda no cardápio agora."),
    ],
  ])("%s says so instead of finding nothing in the search", async (_case, answer, find) => {
    dishesApi.listDishes.mockImplementation(answer);
    renderDialog();
    await waitFor(() => expect(screen.getByLabelText("Cliente")).toBeEnabled());
    expect(await find()).toBeInTheDocument();
    expect(screen.queryByText("Nenhum prato disponível nesta busca.")).toBeNull();
  });

  it("tells why the dishes did not load and loads them again on 'Tentar novamente'", async () => {
    dishesApi.listDishes.mockRejectedValueOnce(new Error("Servidor indisponível."));
    renderDialog();
    const panel = await screen.findByTestId("error-panel");
    expect(panel).toHaveTextContent("Não foi possível carregar os pratos");
    expect(panel).toHaveTextContent("Servidor indisponível.");
    expect(screen.queryByText(/Nenhum prato/)).toBeNull();
    await userEvent.click(within(panel).getByRole("button", { name: "Tentar novamente" }));
    expect(await screen.findByTestId("dish-d-burger")).toBeInTheDocument();
    expect(dishesApi.listDishes).toHaveBeenCalledTimes(2);
  });
});
