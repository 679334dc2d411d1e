import { describe, expect, it } from "vitest";
import { isCustomerAccount, safeNextPath } from "./account";

describe("safeNextPath", () => {
  it.each([
    ["/orders", "/orders"],
    ["/motoboys/12?tab=x", "/motoboys/12?tab=x"],
    ["//evil.example/x", null],
    ["/\\evil.example", null],
    ["https://evil.example", null],
    ["orders", null],
    ["", null],
    [null, null],
  ])("%j → %j", (value, expected) => {
    expect(safeNextPath(value)).toBe(expected);
  });
});

describe("isCustomerAccount", () => {
  const domain = "clientes.kuvari.local";
  it.each([
    ["no user", null, false],
    [
      "owner role wins over a customer e-mail",
      { email: "a@clientes.kuvari.local", app_metadata: { product_role: "restaurant_owner" } },
      false,
    ],
    [
      "customer role wins over any e-mail",
      { email: "a@restaurante.com", app_metadata: { product_role: "ordering_customer" } },
      true,
    ],
    ["customer domain without role", { email: "Ana@Clientes.Kuvari.Local", app_metadata: {} }, true],
    ["look-alike domain", { email: "ana@xclientes.kuvari.local", app_metadata: {} }, false],
    [
      "other role falls back to the e-mail",
      { email: "ana@clientes.kuvari.local", app_metadata: { product_role: "staff" } },
      true,
    ],
    ["operator e-mail", { email: "dono@pizzaria.com", app_metadata: {} }, false],
  ])("%s", (_name, user, expected) => {
    expect(isCustomerAccount(user as never, domain)).toBe(expected);
  });
});
