import { http, HttpResponse } from "msw";
import { describe, expect, it } from "vitest";
import { buildSettings } from "../config/buildSettings";
import { lookupPostalCode } from "./postalCode";
import { startMockServer } from "./testing/server";

const server = startMockServer();
const primaryUrl = (cep: string) => `${buildSettings.postalCodePrimaryUrl}/api/cep/v2/${cep}`;
const fallbackUrl = (cep: string) => `${buildSettings.postalCodeFallbackUrl}/ws/${cep}/json/`;

type Reply = () => Response;
const json =
  (body: Record<string, unknown>, status = 200): Reply =>
  () =>
    HttpResponse.json(body, { status });

const primaryAnswer = {
  cep: "01310100",
  state: "SP",
  city: "São Paulo",
  neighborhood: "Bela Vista",
  street: "Avenida Paulista",
};
const fallbackAnswer = {
  cep: "01310-100",
  logradouro: "Av. Paulista",
  bairro: "Bela Vista",
  localidade: "São Paulo",
  uf: "SP",
};

function services(primary: Reply, fallback: Reply) {
  const calls: string[] = [];
  server.use(
    http.get(primaryUrl(":cep"), ({ request }) => {
      calls.push(`primary ${new URL(request.url).pathname}`);
      expect(request.headers.has("authorization")).toBe(false);
      expect(request.headers.has("x-correlation-id")).toBe(false);
      return primary();
    }),
    http.get(fallbackUrl(":cep"), ({ request }) => {
      calls.push(`fallback ${new URL(request.url).pathname}`);
      return fallback();
    }),
  );
  return calls;
}

describe("lookupPostalCode", () => {
  it("looks a hyphenated CEP up by its 8 digits on the first service", async () => {
    const calls = services(json(primaryAnswer), json(fallbackAnswer));
    await expect(lookupPostalCode("01310-100")).resolves.toEqual({
      uf: "SP",
      city: "São Paulo",
      address: "Avenida Paulista",
      neighborhood: "Bela Vista",
    });
    expect(calls).toEqual(["primary /api/cep/v2/01310100"]);
  });

  it.each(["0131010", "013101000", "", "abc"])("returns null for %j without any request", async (cep) => {
    const calls = services(json(primaryAnswer), json(fallbackAnswer));
    await expect(lookupPostalCode(cep)).resolves.toBeNull();
    expect(calls).toEqual([]);
  });

  it.each<[string, Reply]>([
    ["404", json({ message: "not found" }, 404)],
    ["network failure", () => HttpResponse.error()],
    ["non-JSON", () => new HttpResponse("<html>", { status: 200 })],
    ["blank street", json({ ...primaryAnswer, street: "" })],
    ["missing state", json({ ...primaryAnswer, state: undefined })],
  ])("falls back to the second service after a %s", async (_case, primary) => {
    const calls = services(primary, json(fallbackAnswer));
    await expect(lookupPostalCode("01310100")).resolves.toEqual({
      uf: "SP",
      city: "São Paulo",
      address: "Av. Paulista",
      neighborhood: "Bela Vista",
    });
    expect(calls).toEqual(["primary /api/cep/v2/01310100", "fallback /ws/01310100/json/"]);
  });

  it.each<[string, Reply]>([
    ["erro true", json({ erro: true })],
    ["erro as text", json({ ...fallbackAnswer, erro: "true" })],
    ["blank city", json({ ...fallbackAnswer, localidade: "" })],
    ["500", json(fallbackAnswer, 500)],
  ])("returns null when the first answers 404 and the second %s", async (_case, fallback) => {
    services(json({}, 404), fallback);
    await expect(lookupPostalCode("01310100")).resolves.toBeNull();
  });

  it("keeps a missing neighbourhood empty", async () => {
    services(json({ ...primaryAnswer, neighborhood: null }), json(fallbackAnswer));
    await expect(lookupPostalCode("01310100")).resolves.toMatchObject({ neighborhood: "" });
  });
});
