import { idOf } from "./json";
import { requestRecord } from "./request";

export interface RegistrationAddress {
  cep: string;
  street: string;
  number: string;
  complement: string;
  neighborhood: string;
  city: string;
  /** The UF. */
  state: string;
}

export interface CompleteRegistrationInput {
  authUserId: string;
  tradeName: string;
  email: string;
  document: string;
  whatsapp: string;
  slug: string;
  address: RegistrationAddress;
}

export interface CompletedRegistration {
  restaurant_id: string;
  owner_id: string;
}

/** Last step of the sign-up: the backend creates the owner and the restaurant. */
export function completeRegistration(input: CompleteRegistrationInput): Promise<CompletedRegistration> {
  const { address } = input;
  return requestRecord(
    "/v1/register/complete",
    {
      method: "POST",
      body: {
        auth_user_id: input.authUserId,
        trade_name: input.tradeName,
        email: input.email,
        document: input.document,
        whatsapp: input.whatsapp,
        slug: input.slug,
        address: {
          cep: address.cep,
          street: address.street,
          number: address.number,
          complement: address.complement,
          neighborhood: address.neighborhood,
          city: address.city,
          state: address.state,
          country: "BR",
          longitude: 0,
          latitude: 0,
        },
      },
      fallbackError: "Falha ao finalizar o cadastro.",
    },
    (raw) => ({ restaurant_id: idOf(raw.restaurant_id), owner_id: idOf(raw.owner_id) }),
  );
}
