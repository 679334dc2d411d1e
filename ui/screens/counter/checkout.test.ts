import { describe, expect, it } from "vitest";
import type { Customer, RestaurantProfile } from "../../api/types";
import {
  addressLine,
  belowMinimum,
  deliveryFeeCents,
  launchProblem,
  orderInput,
  parseChange,
  showsDeliveryRows,
  type LaunchState,
} from "./checkout";
import { isDuplicateFailure, maskCustomerWhatsapp, nationalWhatsapp } from "./customerForm";
import { customer, profileWith } from "./testing/fixtures";
import type { TicketLine } from "./orderLines";

function living(neighborhood: string, city: string): Customer {
  return { ...customer, address: { ...customer.address, neighborhood, city } };
}

const zones = profileWith({
  delivery_fee_mode: "zone",
  delivery_neighborhoods: [
    { neighborhood_name: "Centro", city: "Olinda", state: "PE", fee_cents: 700 },
    { neighborhood_name: " boa  vista", city: "Recife", state: "PE", fee_cents: 900 },
    { neighborhood_name: "Boa Vista ", city: " RECIFE ", state: "PE", fee_cents: 800 },
  ],
});

describe("delivery fee", () => {
  it.each([
    ["no profile", null, customer, 0],
    ["fixed", profileWith({ fixed_delivery_fee_cents: 650 }), customer, 650],
    ["fixed without a value", profileWith({ fixed_delivery_fee_cents: undefined }), customer, 0],
    ["an unknown mode counts as fixed", profileWith({ delivery_fee_mode: "radius" }), customer, 500],
    ["zone, case and spaces ignored", zones, living("  BOA VISTA ", "recife"), 800],
    ["zone served in another city", zones, living("Centro", "Recife"), null],
    ["zone, a customer without city matches any city", zones, living("centro", ""), 700],
    ["zone, no neighbourhood", zones, living("  ", "Olinda"), null],
    ["zone, no customer", zones, null, null],
  ])("%s", (_case, profile, who, fee) => {
    expect(deliveryFeeCents(profile, who)).toBe(fee);
  });

  it("skips neighbourhood entries that arrive without a name or city", () => {
    const damaged = profileWith({
      delivery_fee_mode: "zone",
      delivery_neighborhoods: [
        { city: "Recife", state: "PE", fee_cents: 100 },
        { neighborhood_name: "Boa Vista", state: "PE", fee_cents: 300 },
        null,
        { neighborhood_name: "Boa Vista", city: "Recife", state: "PE", fee_cents: 800 },
      ] as unknown as RestaurantProfile["delivery_neighborhoods"],
    });
    expect(deliveryFeeCents(damaged, living("Boa Vista", "Recife"))).toBe(800);
    expect(deliveryFeeCents(damaged, living("Boa Vista", ""))).toBe(300);
  });
});

describe("minimum order and summary", () => {
  it.each([
    [0, 3000, false],
    [2999, 3000, true],
    [3000, 3000, false],
    [1000, 0, false],
  ])("subtotal %d against a minimum of %d cents: below = %s", (subtotal, minimum, below) => {
    expect(belowMinimum(subtotal, minimum)).toBe(below);
  });

  it("shows the delivery rows only with a fee, zones or a minimum", () => {
    expect(showsDeliveryRows(null)).toBe(false);
    expect(showsDeliveryRows(profileWith({ fixed_delivery_fee_cents: undefined }))).toBe(false);
    expect(showsDeliveryRows(profileWith({ fixed_delivery_fee_cents: 0 }))).toBe(true);
    expect(showsDeliveryRows(profileWith({ fixed_delivery_fee_cents: undefined, min_order_cents: 1 }))).toBe(
      true,
    );
  });
});

describe("address line", () => {
  it.each([
    ["everything", customer, "Rua da Aurora, 10 - Apto 2, Boa Vista - Recife/PE, CEP 50000-000"],
    [
      "no complement, no CEP",
      { ...customer, address: { ...customer.address, complement: " ", cep: "" } },
      "Rua da Aurora, 10, Boa Vista - Recife/PE",
    ],
    [
      "only a city",
      {
        ...customer,
        address: {
          ...customer.address,
          street: "",
          number: "",
          complement: "",
          neighborhood: "",
          state: "",
          cep: "",
        },
      },
      "Recife",
    ],
  ])("%s", (_case, who, text) => {
    expect(addressLine(who)).toBe(text);
  });
});

describe("launch", () => {
  const line: TicketLine = {
    key: "k",
    dishId: "d",
    quantity: 1,
    note: " sem sal ",
    choiceOptionIds: { g: "o" },
    addonQuantities: { a: 2, b: 0 },
  };
  const ready: LaunchState = {
    customer,
    lines: [line],
    subtotalCents: 4000,
    minimumCents: 3000,
    zoneMode: true,
    feeCents: 500,
    paymentCode: "CASH",
    changeText: "",
  };

  it.each([
    ["ready", {}, null],
    ["no customer, no lines", { customer: null, lines: [] }, "Selecione o cliente."],
    ["no lines", { lines: [], subtotalCents: 0 }, "Adicione pelo menos um item à comanda."],
    [
      "below the minimum and out of the area",
      { subtotalCents: 2000, feeCents: null },
      "Pedido mínimo de R$\u00a030,00. Adicione mais itens.",
    ],
    [
      "out of the area",
      { feeCents: null, paymentCode: "" },
      "O bairro do cliente está fora da área de entrega configurada.",
    ],
    ["no fee in fixed mode cannot happen, but does not block", { zoneMode: false, feeCents: null }, null],
    ["no payment", { paymentCode: "" }, "Selecione a forma de pagamento."],
    ["change with a comma", { changeText: "50,5" }, null],
    ["negative change", { changeText: "-1" }, "Informe um valor de troco válido."],
    ["unreadable change", { changeText: "cinquenta" }, "Informe um valor de troco válido."],
    ["unreadable change for Pix is ignored", { paymentCode: "PIX", changeText: "x" }, null],
  ])("%s", (_case, changes, problem) => {
    expect(launchProblem({ ...ready, ...changes })).toBe(problem);
  });

  it.each([
    ["", null],
    ["  ", null],
    ["50,5", 5050],
    ["50.50", 5050],
    ["1.000,5", Number.NaN],
    ["0", 0],
    ["-0,01", Number.NaN],
    ["0,001", Number.NaN],
  ])("change %j reads %d cents", (text, value) => {
    expect(parseChange(text)).toBe(value);
  });

  it("sends trimmed texts, the chosen option ids, the add-ons taken and the change only for cash", () => {
    const input = orderInput(customer, [line], "CASH", "50,5");
    expect(input).toEqual({
      customerName: "Maria Silva",
      customerPhone: "(81) 98888-7777",
      customerAddress: "Rua da Aurora, 10 - Apto 2, Boa Vista - Recife/PE, CEP 50000-000",
      customerNeighborhood: "Boa Vista",
      customerCity: "Recife",
      paymentMethodCode: "CASH",
      changeCents: 50.5,
      items: [
        {
          dishId: "d",
          quantity: 1,
          note: "sem sal",
          choiceOptionIds: ["o"],
          addons: [{ optionId: "a", quantity: 2 }],
        },
      ],
    });
    expect(orderInput(customer, [line], "PIX", "50").changeCents).toBeNull();
  });
});

describe("customer WhatsApp", () => {
  it.each([
    ["81988887777", "(81) 98888-7777", 11],
    ["+55 81 98888-7777", "(81) 98888-7777", 11],
    ["558133334444", "(81) 3333-4444", 10],
    ["8133334444", "(81) 3333-4444", 10],
    ["819888877779999", "(81) 98888-7777", 15],
    ["819", "(81) 9", 3],
    ["5581", "(55) 81", 4],
  ])("%j is shown as %j", (typed, shown, digits) => {
    expect(maskCustomerWhatsapp(typed)).toBe(shown);
    expect(nationalWhatsapp(typed)).toHaveLength(digits);
  });

  it.each([
    ["Customer already exists", true],
    ["Já existe um cliente", true],
    ["409 Conflict", true],
    ["DUPLICATE key", true],
    ["Falha ao cadastrar o cliente.", false],
  ])("%j is a duplicate: %s", (message, duplicate) => {
    expect(isDuplicateFailure(message)).toBe(duplicate);
  });
});
