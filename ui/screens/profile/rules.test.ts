import { describe, expect, it } from "vitest";
import type { RestaurantProfile } from "../../api/types";
import { stateAbbreviation } from "./address";
import { initialSlug } from "./about";
import {
  deliveryFormFromProfile,
  deliveryProblem,
  neighborhoodsToSave,
  radiusMeters,
  radiusText,
  selectNeighborhoods,
  zoneFeesCleared,
} from "./delivery";
import {
  applyRow,
  closesNextDay,
  daysWithSeveralWindows,
  MISSING_TIME,
  rowProblem,
  rowsFromHours,
  SAME_TIME,
  startHoursEdit,
} from "./hours";
import { paymentsError } from "./PaymentsSection";
import { segmentsBody, segmentsFormFromProfile, selectCategories, togglePeriod } from "./segments";
import { makeProfile } from "./testing/profile";

describe("stateAbbreviation", () => {
  it.each([
    ["São Paulo", "SP"],
    ["sp", "SP"],
    ["SP - Brasil", "SP"],
    ["Rio Grande do Sul", "RS"],
    ["rio grande do norte", "RN"],
    ["  Espírito   Santo ", "ES"],
    ["Distrito Federal (Brasília)", ""],
    ["XX", ""],
    ["Brasil", ""],
    ["", ""],
    [null, ""],
  ])("%j → %j", (text, uf) => {
    expect(stateAbbreviation(text)).toBe(uf);
  });
});

describe("initialSlug", () => {
  it.each([
    ["saved-slug", "Bar do Zé", "saved-slug"],
    ["", "Bar do Zé", "bar-do-ze"],
    ["", "!!! ???", "minha-loja"],
  ])("slug %j with name %j → %j", (slug, name, expected) => {
    expect(initialSlug({ slug, trade_name: name })).toBe(expected);
  });
});

describe("delivery radius", () => {
  it.each([
    ["2,5", 2500],
    ["2.5", 2500],
    [" 3 ", 3000],
    ["0,0015", 2],
    ["", null],
  ])("%j km → %j m", (text, meters) => {
    expect(radiusMeters(text)).toEqual({ meters });
  });

  it.each(["0", "0,0", "-1", "-2,5", "abc", "2,5km", "1e3", "2,5,1"])("%j is refused", (text) => {
    expect(radiusMeters(text)).toEqual({ error: "Informe um raio de entrega válido em km." });
  });

  it("shows saved metres as kilometres with a comma", () => {
    expect(radiusText(2500)).toBe("2,5");
    expect(radiusText(null)).toBe("");
  });
});

describe("delivery form", () => {
  const place = { city: "São Paulo", state: "SP" };
  const saved = makeProfile({
    delivery_fee_mode: "zone",
    delivery_neighborhoods: [
      { neighborhood_name: "Centro", city: "São Paulo", state: "SP", fee_cents: 700 },
      { neighborhood_name: "Moema ", city: "São Paulo", state: "SP", fee_cents: 900 },
    ],
  });

  it("keeps the fee of neighbourhoods that stay and starts new ones at zero", () => {
    const form = selectNeighborhoods(deliveryFormFromProfile(saved), ["Moema", " Pinheiros ", "Moema"]);
    expect(form.names).toEqual(["Moema", "Pinheiros"]);
    expect(form.fees).toEqual({ Moema: 900, Pinheiros: 0 });
  });

  it("reads a list with nameless or broken entries, keeping the named ones", () => {
    const damaged = makeProfile({
      delivery_neighborhoods: [
        { city: "São Paulo", state: "SP", fee_cents: 100 },
        null,
        "Centro",
        { neighborhood_name: "  ", fee_cents: 200 },
        { neighborhood_name: " Moema", city: "São Paulo", state: "SP", fee_cents: "9" },
        { neighborhood_name: "Pinheiros", city: "São Paulo", state: "SP", fee_cents: 500 },
      ] as unknown as RestaurantProfile["delivery_neighborhoods"],
    });
    const form = deliveryFormFromProfile(damaged);
    expect(form.names).toEqual(["Moema", "Pinheiros"]);
    expect(form.fees).toEqual({ Moema: 0, Pinheiros: 500 });
    expect(deliveryFormFromProfile(makeProfile({ delivery_neighborhoods: null as never })).names).toEqual([]);
  });

  it.each([
    ["zone mode clears nothing", {}, 0],
    ["fixed mode clears the fees that were not zero", { zoneMode: false }, 2],
    ["only of the neighbourhoods still selected", { zoneMode: false, names: ["Moema"] }, 1],
  ])("%s", (_case, patch, count) => {
    expect(zoneFeesCleared({ ...deliveryFormFromProfile(saved), ...patch }, saved)).toBe(count);
  });

  it("saves every neighbourhood at fee 0 in fixed mode and with its fee in zone mode", () => {
    const form = deliveryFormFromProfile(saved);
    expect(neighborhoodsToSave(form.names, form.fees, false, place).map((n) => n.fee_cents)).toEqual([0, 0]);
    expect(neighborhoodsToSave(form.names, form.fees, true, place)).toEqual([
      { neighborhood_name: "Centro", city: "São Paulo", state: "SP", fee_cents: 700 },
      { neighborhood_name: "Moema", city: "São Paulo", state: "SP", fee_cents: 900 },
    ]);
  });

  it.each([
    [
      "an invalid radius first",
      { radius: "0", deliveryTime: "x".repeat(41) },
      place,
      "Informe um raio de entrega válido em km.",
    ],
    [
      "neighbourhoods without a city",
      {},
      { city: "", state: "SP" },
      "Cadastre a cidade e o estado na aba Localização antes de configurar bairros.",
    ],
    [
      "a negative zone fee",
      { fees: { Centro: -1, Moema: 0 } },
      place,
      "Taxas de zona devem ser zero ou positivas.",
    ],
    [
      "a long delivery time",
      { deliveryTime: "x".repeat(41) },
      place,
      "Tempo de entrega deve ter no máximo 40 caracteres.",
    ],
    ["nothing wrong", { deliveryTime: "x".repeat(40) }, place, null],
  ])("stops on %s", (_name, patch, where, message) => {
    expect(deliveryProblem({ ...deliveryFormFromProfile(saved), ...patch }, where)).toBe(message);
  });
});

describe("opening hours editor", () => {
  const hours = [
    { day_of_week: 1, opens_at: "11:00:00", closes_at: "14:00:00" },
    { day_of_week: 1, opens_at: "18:00:00", closes_at: "22:00:00" },
    { day_of_week: 5, opens_at: "18:00", closes_at: "23:30" },
  ];

  it("shows each day's last window, and 19:30 for closed days", () => {
    const rows = rowsFromHours(hours);
    expect(rows[0]).toEqual({ dayOfWeek: 1, open: true, opensAt: "18:00", closesAt: "22:00" });
    expect(rows[6]).toEqual({ dayOfWeek: 0, open: false, opensAt: "19:30", closesAt: "19:30" });
  });

  it("reduces a day with several windows to its shown one when editing starts", () => {
    expect(startHoursEdit(hours)).toEqual([
      { day_of_week: 5, opens_at: "18:00", closes_at: "23:30" },
      { day_of_week: 1, opens_at: "18:00", closes_at: "22:00" },
    ]);
  });

  it("drops a closed day and replaces an open day's entries", () => {
    const working = startHoursEdit(hours);
    expect(applyRow(working, { dayOfWeek: 5, open: false, opensAt: "18:00", closesAt: "23:30" })).toEqual([
      { day_of_week: 1, opens_at: "18:00", closes_at: "22:00" },
    ]);
    expect(
      applyRow(working, { dayOfWeek: 1, open: true, opensAt: "17:00", closesAt: "22:00" }),
    ).toContainEqual({
      day_of_week: 1,
      opens_at: "17:00",
      closes_at: "22:00",
    });
    expect(applyRow(working, { dayOfWeek: 1, open: true, opensAt: "17:00", closesAt: "22:00" })).toHaveLength(
      2,
    );
  });

  it("brings back a day's saved window when it is closed and opened again", () => {
    const closed = applyRow(startHoursEdit(hours), {
      dayOfWeek: 5,
      open: false,
      opensAt: "18:00",
      closesAt: "23:30",
    });
    const friday = rowsFromHours(closed, hours)[4];
    expect(friday).toEqual({ dayOfWeek: 5, open: false, opensAt: "18:00", closesAt: "23:30" });
    const reopened = rowsFromHours(applyRow(closed, { ...friday, open: true }), hours)[4];
    expect(reopened).toEqual({ dayOfWeek: 5, open: true, opensAt: "18:00", closesAt: "23:30" });
  });

  it("shows a cleared time as cleared instead of a default", () => {
    const cleared = applyRow(startHoursEdit(hours), {
      dayOfWeek: 5,
      open: true,
      opensAt: "",
      closesAt: "23:30",
    });
    expect(rowsFromHours(cleared, hours)[4]).toMatchObject({ opensAt: "", closesAt: "23:30" });
  });

  it.each([
    ["a closed day", false, "", "", null, false],
    ["an ordinary window", true, "11:00", "15:00", null, false],
    ["a cleared opening", true, "", "15:00", MISSING_TIME, false],
    ["a cleared closing", true, "11:00", " ", MISSING_TIME, false],
    ["an impossible hour", true, "24:00", "02:00", MISSING_TIME, false],
    ["the same time at both ends", true, "19:30", "19:30", SAME_TIME, false],
    ["a window past midnight", true, "18:00", "02:00", null, true],
  ])("%s", (_case, open, opensAt, closesAt, problem, nextDay) => {
    const row = { dayOfWeek: 1, open, opensAt, closesAt };
    expect(rowProblem(row)).toBe(problem);
    expect(closesNextDay(row)).toBe(nextDay);
  });

  it("counts the days that had more than one window", () => {
    expect([...daysWithSeveralWindows(hours)]).toEqual([[1, 2]]);
    expect(daysWithSeveralWindows(hours.slice(1)).size).toBe(0);
  });
});

describe("payments and segments", () => {
  it.each([
    [["PIX"], " ", "Informe a chave PIX para receber pagamentos."],
    [["PIX", "CASH"], "pix@loja.com", null],
    [["CASH"], "", null],
  ])("%j with key %j → %j", (codes, key, message) => {
    expect(paymentsError(codes, key)).toBe(message);
  });

  it("maps codes to categories, keeps periods of kept codes and gives new ones the whole day", () => {
    const form = segmentsFormFromProfile([
      { code: "PIZZERIA", periods: ["night"] },
      { code: "acai", periods: undefined as unknown as string[] },
      { code: "UNKNOWN", periods: [] },
    ]);
    expect(form.codes).toEqual(["PIZZERIA", "acai"]);
    const next = togglePeriod(selectCategories(form, ["pasta", "hamburger"]), "BURGER", "morning");
    expect(segmentsBody(next)).toEqual([
      { code: "PIZZERIA", periods: ["night"] },
      { code: "BURGER", periods: ["afternoon", "night"] },
    ]);
  });
});
