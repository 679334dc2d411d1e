import type { PostalAddress, PostalCodeResult } from "../../api/types";
import { stateAbbreviation } from "./address";

export const CEP_NOT_FOUND = "CEP não encontrado.";
export const CEP_PATTERN = /^\d{5}-\d{3}$/;

export interface LocationForm {
  cep: string;
  number: string;
  uf: string;
  city: string;
  neighborhood: string;
  street: string;
}

export function formFromAddress(address: Partial<PostalAddress> | null | undefined): LocationForm {
  return {
    cep: address?.cep ?? "",
    number: address?.number ?? "",
    uf: stateAbbreviation(address?.state),
    city: address?.city ?? "",
    neighborhood: address?.neighborhood ?? "",
    street: address?.street ?? "",
  };
}

/** A found address fills only what it knows. */
export function applyLookup(form: LocationForm, found: PostalCodeResult): LocationForm {
  const keep = (value: string, current: string) => (value.trim() !== "" ? value : current);
  return {
    ...form,
    uf: keep(stateAbbreviation(found.uf), form.uf),
    city: keep(found.city, form.city),
    street: keep(found.address, form.street),
    neighborhood: keep(found.neighborhood, form.neighborhood),
  };
}

export function clearLookedUp(form: LocationForm): LocationForm {
  return { ...form, uf: "", city: "", street: "", neighborhood: "" };
}

export function locationComplete(form: LocationForm): boolean {
  return (
    CEP_PATTERN.test(form.cep) &&
    [form.number, form.uf, form.city, form.neighborhood, form.street].every((value) => value.trim() !== "")
  );
}
