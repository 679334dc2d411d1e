import { describe, expect, it } from "vitest";
import { fromCents, toCents } from "./money";

describe("toCents", () => {
  it.each([
    [0, 0],
    [12.34, 1234],
    [1.005, 101],
    [0.005, 1],
    [2.675, 268],
    [1.004, 100],
    [0.015, 2],
    [-0.005, 0],
    [-1.005, -100],
    [-1.006, -101],
    [-0.015, -1],
    [19.99, 1999],
    [0.1 + 0.2, 30],
    [123456.785, 12345679],
  ])("%d reais → %d cents", (reais, cents) => {
    expect(Object.is(toCents(reais), cents)).toBe(true);
  });
});

describe("fromCents", () => {
  it.each([
    [0, 0],
    [1999, 19.99],
    [-250, -2.5],
    [1, 0.01],
  ])("%d cents → %d reais", (cents, reais) => {
    expect(fromCents(cents)).toBe(reais);
  });

  it("round-trips every cent value of a price range", () => {
    for (let cents = -2000; cents <= 20000; cents += 1) expect(toCents(fromCents(cents))).toBe(cents);
  });
});
