import { asRecord, textOf } from "./json";
import { restaurantPath } from "./paths";
import { requestList, requestRecord } from "./request";
import type { Customer, PostalAddress } from "./types";

// Customers are used as the backend sends them; only their shape is made safe to read.
function toCustomer(value: unknown): Customer {
  const raw = asRecord(value);
  const address = asRecord(raw.address);
  return {
    ...raw,
    name: textOf(raw.name),
    whatsapp: textOf(raw.whatsapp),
    address: {
      ...address,
      cep: textOf(address.cep),
      street: textOf(address.street),
      number: textOf(address.number),
      complement: textOf(address.complement),
      neighborhood: textOf(address.neighborhood),
      city: textOf(address.city),
      state: textOf(address.state),
      country: textOf(address.country),
    },
  };
}

export function listCustomers(restaurantId: string): Promise<Customer[]> {
  return requestList(
    restaurantPath(restaurantId, "customers"),
    { fallbackError: "Falha ao carregar os clientes." },
    toCustomer,
  );
}

export interface NewCustomerInput {
  name: string;
  whatsapp: string;
  /** `complement` is left out when blank; `country` defaults to "BR". */
  address: Omit<PostalAddress, "complement" | "country"> & {
    complement?: string | null;
    country?: string | null;
  };
}

export function createCustomer(restaurantId: string, input: NewCustomerInput): Promise<Customer> {
  const { complement, country, ...address } = input.address;
  const body = {
    name: input.name,
    whatsapp: input.whatsapp,
    address: {
      ...address,
      ...(complement && complement.trim() !== "" ? { complement } : {}),
      country: country && country.trim() !== "" ? country : "BR",
    },
  };
  return requestRecord(
    restaurantPath(restaurantId, "customers"),
    { method: "POST", body, fallbackError: "Falha ao cadastrar o cliente." },
    toCustomer,
  );
}
