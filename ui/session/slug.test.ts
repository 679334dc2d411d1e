import { describe, expect, it } from "vitest";
import { maskCep, maskDocument, maskWhatsapp } from "./masks";
import { normalizeSlug, slugify, storeLink } from "./slug";
import { localSlugStatus, statusFromAvailability } from "./useSlugCheck";
import { codeRuleError } from "./pages/register/schemas";

describe("slugify and normalizeSlug", () => {
  it.each([
    ["Pão de Açúcar!", "pao-de-acucar", "pao-de-acucar"],
    ["--a--b--", "a-b-", "a-b"],
    ["  Bar_do.Zé  ", "bar-do-ze-", "bar-do-ze"],
    ["Ñandú Über Çafé", "nandu-uber-cafe", "nandu-uber-cafe"],
    ["!!!", "", ""],
    ["123 Pizza", "123-pizza", "123-pizza"],
  ])("%j → typed %j, normalised %j", (text, typed, normalized) => {
    expect(slugify(text)).toBe(typed);
    expect(normalizeSlug(text)).toBe(normalized);
  });
});

describe("storeLink", () => {
  it.each([
    ["pizza", "https://loja.kuvari.com.br/", "https://loja.kuvari.com.br/pizza"],
    ["pizza", "loja.kuvari.com.br/path/", "https://loja.kuvari.com.br/pizza"],
    ["pizza", "http://loja.kuvari.com.br", "https://loja.kuvari.com.br/pizza"],
    ["pizza-", "http://127.0.0.1:8787/loja", "http://127.0.0.1:8787/pizza"],
    ["pizza", "https://localhost:3000", "http://localhost:3000/pizza"],
    ["pizza", "https://app.localhost", "http://app.localhost/pizza"],
    ["pizza", "https://[::1]:8080", "http://[::1]:8080/pizza"],
    ["", "https://loja.kuvari.com.br", ""],
    ["---", "https://loja.kuvari.com.br", ""],
  ])("%j on %j → %j", (slug, base, expected) => {
    expect(storeLink(slug, base)).toBe(expected);
  });
});

describe("local slug check", () => {
  it.each([
    ["", "idle", null],
    ["abc-", "idle", null],
    ["ab", "invalid", "Slug deve ter ao menos 3 caracteres"],
    ["x".repeat(81), "invalid", "Use apenas letras minúsculas, números e hífens"],
    ["pizzaria", "checking", null],
  ])("%j → %s", (slug, state, message) => {
    const { status } = localSlugStatus(slug);
    expect(status.state).toBe(state);
    expect(status.message).toBe(message);
  });

  it("counts the restaurant's own slug as available without asking", () => {
    expect(localSlugStatus("minha-loja", "minha-loja")).toEqual({
      status: { state: "available", message: null },
      ask: null,
    });
  });

  it.each([
    [{ available: true }, "available", null],
    [{ available: false, reason: "taken" }, "taken", null],
    [
      { available: false, reason: "reserved", message: "slug is reserved" },
      "invalid",
      "Este link é reservado. Escolha outro.",
    ],
    [{ available: false, message: "Formato inválido" }, "invalid", "Formato inválido"],
    [{ available: false }, "invalid", "Slug inválido."],
  ])("answer %j → %s", (answer, state, message) => {
    expect(statusFromAvailability(answer)).toEqual({ state, message });
  });
});

describe("masks", () => {
  it.each([
    ["123", "123"],
    ["1234", "123.4"],
    ["1234567", "123.456.7"],
    ["12345678901", "123.456.789-01"],
    ["123456789012", "12.345.678/9012"],
    ["1234567890123", "12.345.678/9012-3"],
    ["12.345.678/0001-95", "12.345.678/0001-95"],
    ["123456789012345", "12.345.678/9012-34"],
  ])("document %j → %j", (input, expected) => {
    expect(maskDocument(input)).toBe(expected);
  });

  it.each([
    ["1", "1"],
    ["11", "11"],
    ["119", "(11) 9"],
    ["119999", "(11) 9999"],
    ["1199998", "(11) 9999-8"],
    ["1133334444", "(11) 3333-4444"],
    ["11999998888", "(11) 99999-8888"],
    ["119999988887", "(11) 99999-8888"],
  ])("whatsapp %j → %j", (input, expected) => {
    expect(maskWhatsapp(input)).toBe(expected);
  });

  it.each([
    ["01310", "01310"],
    ["013101", "01310-1"],
    ["01310-100", "01310-100"],
    ["013101009", "01310-100"],
  ])("cep %j → %j", (input, expected) => {
    expect(maskCep(input)).toBe(expected);
  });
});

describe("confirmation code rule", () => {
  it.each([
    ["12345", false],
    ["123456", true],
    ["12345678", true],
    ["123456789", false],
    ["12345a", false],
  ])("%j accepted: %s", (code, ok) => {
    expect(codeRuleError(code) === null).toBe(ok);
  });
});
