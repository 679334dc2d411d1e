import { buildSettings } from "../config/buildSettings";
import { asRecord, textOf } from "./json";
import type { PostalCodeResult } from "./types";

type Service = (digits: string) => Promise<PostalCodeResult | null>;

/** GET without any of this client's headers; any failure reads as no answer. */
async function fetchJson(url: string): Promise<Record<string, unknown> | null> {
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    const body: unknown = JSON.parse(await response.text());
    return body !== null && typeof body === "object" && !Array.isArray(body) ? asRecord(body) : null;
  } catch {
    return null;
  }
}

const primary: Service = async (digits) => {
  const body = await fetchJson(`${buildSettings.postalCodePrimaryUrl}/api/cep/v2/${digits}`);
  if (!body) return null;
  const street = textOf(body.street);
  const city = textOf(body.city);
  const state = textOf(body.state);
  if (!street || !city || !state) return null;
  return { uf: state, city, address: street, neighborhood: textOf(body.neighborhood) };
};

const fallback: Service = async (digits) => {
  const body = await fetchJson(`${buildSettings.postalCodeFallbackUrl}/ws/${digits}/json/`);
  if (!body || body.erro) return null;
  const street = textOf(body.logradouro);
  const city = textOf(body.localidade);
  const uf = textOf(body.uf);
  if (!street || !city || !uf) return null;
  return { uf, city, address: street, neighborhood: textOf(body.bairro) };
};

/** Address of a CEP from the public services, in order; null when neither knows it. Never fails. */
export async function lookupPostalCode(cep: string): Promise<PostalCodeResult | null> {
  const digits = cep.replace(/\D/g, "");
  if (digits.length !== 8) return null;
  for (const service of [primary, fallback]) {
    const answer = await service(digits);
    if (answer) return answer;
  }
  return null;
}
