import { describe, expect, it } from "vitest";
import { formatPhone, nationalDigits, whatsappUrl } from "./phone";

describe("rider phones", () => {
  it.each([
    ["", ""],
    ["1", "1"],
    ["11", "11"],
    ["119", "(11) 9"],
    ["119876", "(11) 9876"],
    ["1198765", "(11) 9876-5"],
    ["1133334444", "(11) 3333-4444"],
    ["11987654321", "(11) 98765-4321"],
    ["5511987654321", "(11) 98765-4321"],
    ["+55 (11) 3333-4444", "(11) 3333-4444"],
    ["119876543210", "(11) 98765-4321"],
  ])("formats %j as %j", (typed, shown) => {
    expect(formatPhone(typed)).toBe(shown);
  });

  it("saves a number typed with the country code as its 11 digits and links it with 55", () => {
    expect(nationalDigits("+55 11 98765-4321")).toBe("11987654321");
    expect(whatsappUrl("11987654321")).toBe("https://wa.me/5511987654321");
    expect(whatsappUrl("5511987654321")).toBe("https://wa.me/5511987654321");
    expect(whatsappUrl(" - ")).toBeNull();
  });
});
