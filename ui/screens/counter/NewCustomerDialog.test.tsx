import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { NewCustomerInput } from "../../api/customers";
import type { Customer, PostalCodeResult } from "../../api/types";
import { customer } from "./testing/fixtures";

const api = vi.hoisted(() => ({
  listCustomers: vi.fn(),
  createCustomer: vi.fn<(rid: string, input: NewCustomerInput) => Promise<Customer>>(),
}));
const postal = vi.hoisted(() => ({
  lookupPostalCode: vi.fn<(cep: string) => Promise<PostalCodeResult | null>>(),
}));
const session = vi.hoisted(() => ({ restaurantId: "r1" as string | null }));
vi.mock("../../api/customers", () => api);
vi.mock("../../api/postalCode", () => postal);
vi.mock("../../session/RestaurantProfileProvider", () => ({ useRestaurantProfile: () => session }));

const { NewCustomerDialog } = await import("./NewCustomerDialog");

const onCreated = vi.fn();
const onOpenChange = vi.fn();

function open() {
  render(<NewCustomerDialog open onOpenChange={onOpenChange} onCreated={onCreated} />);
}

async function fillAll() {
  await userEvent.type(screen.getByLabelText("Nome"), "  Maria Silva ");
  await userEvent.type(screen.getByLabelText("WhatsApp"), "+55 81 98888-7777");
  await userEvent.type(screen.getByLabelText("CEP"), "50000000");
  await userEvent.tab();
  await waitFor(() => expect(screen.getByLabelText("Número")).toHaveFocus());
  await userEvent.type(screen.getByLabelText("Número"), " 10 ");
  await userEvent.type(screen.getByLabelText("Complemento (opcional)"), "   ");
}

afterEach(() => {
  vi.clearAllMocks();
  session.restaurantId = "r1";
});

describe("new customer", () => {
  it("masks, fills the address from the CEP and saves the trimmed customer", async () => {
    postal.lookupPostalCode.mockResolvedValue({
      uf: "PE",
      city: "Recife",
      address: "Rua da Aurora",
      neighborhood: "",
    });
    api.createCustomer.mockResolvedValue(customer);
    open();
    await fillAll();
    expect(screen.getByLabelText("WhatsApp")).toHaveValue("(81) 98888-7777");
    expect(screen.getByLabelText("CEP")).toHaveValue("50000-000");
    expect(postal.lookupPostalCode).toHaveBeenCalledWith("50000-000");
    expect(screen.getByLabelText("UF")).toHaveValue("PE");
    expect(screen.getByLabelText("Endereço")).toHaveValue("Rua da Aurora");

    await userEvent.click(screen.getByRole("button", { name: "Salvar cliente" }));
    expect(await screen.findByText("Informe o bairro")).toBeInTheDocument();
    expect(api.createCustomer).not.toHaveBeenCalled();
    await userEvent.type(screen.getByLabelText("Bairro"), "Boa Vista");
    await userEvent.click(screen.getByRole("button", { name: "Salvar cliente" }));

    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(customer));
    expect(api.createCustomer).toHaveBeenCalledWith("r1", {
      name: "Maria Silva",
      whatsapp: "(81) 98888-7777",
      address: {
        cep: "50000-000",
        street: "Rua da Aurora",
        number: "10",
        complement: "",
        neighborhood: "Boa Vista",
        city: "Recife",
        state: "PE",
        country: "BR",
      },
    });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it("shows every field rule on an empty form", async () => {
    open();
    await userEvent.type(screen.getByLabelText("WhatsApp"), "819888");
    await userEvent.click(screen.getByRole("button", { name: "Salvar cliente" }));
    for (const message of [
      "Informe o nome do cliente",
      "Informe um WhatsApp válido",
      "Informe um CEP válido",
      "Informe a UF",
      "Informe a cidade",
      "Informe o bairro",
      "Informe o endereço",
      "Informe o número",
    ])
      expect(await screen.findByText(message)).toBeInTheDocument();
  });

  it.each([
    ["a duplicate WhatsApp is a line in the dialog", "Customer already exists", "line"],
    ["any other failure opens the alert", "Servidor indisponível", "alert"],
    ["a failure without message uses the fallback", "", "alert"],
  ])("%s", async (_case, message, where) => {
    postal.lookupPostalCode.mockResolvedValue({
      uf: "PE",
      city: "Recife",
      address: "Rua da Aurora",
      neighborhood: "Boa Vista",
    });
    api.createCustomer.mockRejectedValue(new Error(message));
    open();
    await fillAll();
    await userEvent.click(screen.getByRole("button", { name: "Salvar cliente" }));
    if (where === "line") {
      expect(await screen.findByText("Já existe um cliente com este WhatsApp.")).toBeInTheDocument();
      expect(screen.queryByRole("alertdialog")).toBeNull();
      await userEvent.type(screen.getByLabelText("WhatsApp"), "1");
      expect(screen.queryByText("Já existe um cliente com este WhatsApp.")).toBeNull();
    } else {
      const alert = await screen.findByRole("alertdialog");
      expect(alert).toHaveTextContent("Não foi possível cadastrar");
      expect(alert).toHaveTextContent(message || "Falha ao cadastrar o cliente.");
    }
    expect(onCreated).not.toHaveBeenCalled();
  });

  it("needs an active restaurant", async () => {
    session.restaurantId = null;
    postal.lookupPostalCode.mockResolvedValue({
      uf: "PE",
      city: "Recife",
      address: "Rua da Aurora",
      neighborhood: "Boa Vista",
    });
    open();
    await fillAll();
    await userEvent.click(screen.getByRole("button", { name: "Salvar cliente" }));
    expect(await screen.findByRole("alertdialog")).toHaveTextContent("Restaurante não encontrado.");
    expect(api.createCustomer).not.toHaveBeenCalled();
  });
});
