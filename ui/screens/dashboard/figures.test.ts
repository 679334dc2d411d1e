import { describe, expect, it } from "vitest";
import {
  comparisonText,
  comparisonTone,
  marginColour,
  marginText,
  monthSubtitle,
  pointsInPeriod,
  topProducts,
  wrapName,
} from "./figures";

describe("comparison of a figure with its previous period", () => {
  it.each([
    [null, "Sem base de comparação em relação ao mês passado"],
    [12.5, "+12,50% em relação ao mês passado"],
    [-12.5, "-12,50% em relação ao mês passado"],
    [0, "0,00% em relação ao mês passado"],
    [1234.567, "+1.234,57% em relação ao mês passado"],
  ])("%s reads %s", (pct, text) => {
    expect(comparisonText(pct, "em relação ao mês passado")).toBe(text);
  });

  it.each([
    ["revenue up", 8, false, "good"],
    ["revenue down", -12.5, false, "bad"],
    ["revenue flat", 0, false, "bad"],
    ["revenue without base", null, false, "bad"],
    ["cancellations down", -12.5, true, "good"],
    ["cancellations up", 3, true, "bad"],
  ] as const)("%s is %s", (_case, pct, inverted, tone) => {
    expect(comparisonTone(pct, inverted)).toBe(tone);
  });
});

describe("gross margin", () => {
  it.each([
    [null, "muted", ""],
    [-4, "primary", "-4,0%"],
    [29.99, "primary", "30,0%"],
    [30, "amber", "30,0%"],
    [54.9, "amber", "54,9%"],
    [55, "tertiary", "55,0%"],
    [80.25, "tertiary", "80,3%"],
  ] as const)("%s is %s and reads %j", (pct, colour, text) => {
    expect(marginColour(pct)).toBe(colour);
    expect(marginText(pct)).toBe(text);
  });
});

describe("revenue period", () => {
  const series = ["2026-09-16", "2026-09-17", "2026-12-08", "2026-12-09", "2026-12-15", "garbage"].map(
    (date) => ({ date, revenue: 1 }),
  );
  // Late evening: a UTC reading of the dates would shift the cut by a day west of Greenwich.
  const now = new Date(2026, 11, 15, 23, 59);

  it.each([
    [7, ["2026-12-09", "2026-12-15"]],
    [1, ["2026-12-15"]],
    [90, ["2026-09-17", "2026-12-08", "2026-12-09", "2026-12-15"]],
  ])("the last %i days keep %j", (days, dates) => {
    expect(pointsInPeriod(series, days, now).map((point) => point.date)).toEqual(dates);
  });
});

describe("top products", () => {
  it("keeps the five most sold, most first", () => {
    const products = [1, 7, 3, 9, 5, 2].map((quantity) => ({ name: `p${quantity}`, quantity }));
    expect(topProducts(products).map((product) => product.quantity)).toEqual([9, 7, 5, 3, 2]);
  });

  it.each([
    ["X-Burguer", ["X-Burguer"]],
    ["Suco de uva sem gelo", ["Suco de uva", "sem gelo"]],
    ["Pão com ovo frito", ["Pão com ovo", "frito"]],
    ["Refrigerantes-lata-350ml", ["Refrigerantes-lata-350ml"]],
    ["Combo Hambúrgueres-artesanais duplo", ["Combo", "Hambúrgueres-artesanais", "duplo"]],
    ["  Açaí   700 ml  ", ["Açaí 700 ml"]],
  ])("%j wraps into %j", (name, lines) => {
    expect(wrapName(name)).toEqual(lines);
  });
});

describe("month subtitle", () => {
  const now = new Date(2026, 11, 15);
  it("is short with the items on narrow windows and long with the month's items on wide ones", () => {
    expect(monthSubtitle(1234, false, now)).toEqual(["dez, 2026 · 1.234 itens"]);
    expect(monthSubtitle(1234, true, now)).toEqual(["dezembro, 2026", "1.234 itens no mês"]);
  });
});
