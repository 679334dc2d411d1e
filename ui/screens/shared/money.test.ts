import { describe, expect, it } from "vitest";
import { addCents, centsFromTyping, centsOf, formatCents, parseMoney } from "./money";

describe("money in cents", () => {
  it.each([
    [670, "R$ 6,70"],
    [0, "R$ 0,00"],
    [123456, "R$ 1.234,56"],
    [-0, "R$ 0,00"],
    [Number.NaN, "R$ 0,00"],
  ])("%d cents is shown as %j", (cents, text) => {
    expect(formatCents(cents).replace(/\u00a0/g, " ")).toBe(text);
  });

  it("turns record reais into cents and adds without drift", () => {
    expect(centsOf(6.7) + 3 * centsOf(6.1)).toBe(2500);
    expect(centsOf(1.005)).toBe(101);
    expect(centsOf(undefined)).toBe(0);
    expect(addCents(670, 610.0000001, Number.NaN, 1220)).toBe(2500);
  });

  it.each([
    ["", null],
    ["25", 2500],
    [" 25,5 ", 2550],
    ["25.05", 2505],
    ["25,", Number.NaN],
    ["2,555", Number.NaN],
    ["-3", Number.NaN],
    ["R$ 3", Number.NaN],
  ])("typed %j reads %d cents", (text, cents) => {
    expect(parseMoney(text)).toBe(cents);
  });

  it.each([
    ["R$ 0,005", 5],
    ["R$ 6,7000", 67000],
    ["", 0],
    ["R$ 0,0", 0],
  ])("digits of %j fill %d cents", (text, cents) => {
    expect(centsFromTyping(text)).toBe(cents);
  });
});
