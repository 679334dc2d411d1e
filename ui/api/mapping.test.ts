import { describe, expect, it } from "vitest";
import { mapDashboard } from "./dashboard";
import { mapDish } from "./dishes";
import { mapOrder, mapOrdersReusing } from "./orders";
import { mapRider, mapRiderActivity, mapRiderStats } from "./riders";

const backendOrder = {
  id: "o1",
  daily_number: 12,
  number: 345,
  code: "  ab12 ",
  created_at: "2026-03-01T12:00:00Z",
  status: "delivering",
  total_cents: 5990,
  delivery_fee_cents: 700,
  restaurant_trade_name: " Pão de Açúcar ",
  customer_name: "Maria",
  customer_phone: "11999990000",
  customer_address: "Rua A, 10",
  payment_method_code: "CASH",
  payment_method_label: " Dinheiro ",
  change_cents: 10000,
  cancel_reason: null,
  motoboy: { id: "m1", name: " Zé ", phone: " 11988887777 " },
  motoboy_id: "m-other",
  items: [
    {
      id: "i2",
      sort_order: 2,
      dish_id: "d2",
      dish_name: "Refrigerante",
      quantity: 1,
      unit_price_cents: 600,
      line_total_cents: 600,
    },
    {
      id: "i1",
      sort_order: 1,
      dish_id: "d1",
      dish_name: "Burger",
      quantity: 2,
      unit_price_cents: 2345,
      line_total_cents: 5390,
      note: "sem cebola",
      choices: [
        { id: "c2", sort_order: 1, group_title: "Ponto", option_name: "Mal", amount: 1, unit: "un" },
        {
          id: "c1",
          sort_order: 0,
          group_title: "Pão",
          option_name: "Brioche",
          amount: 1,
          unit: "un",
          additional_price_cents: 150,
        },
      ],
      addons: [
        {
          id: "a1",
          sort_order: 0,
          group_title: "Extras",
          option_name: "Bacon",
          amount: 30,
          unit: "g",
          additional_price_cents: 400,
          quantity: 2,
        },
      ],
    },
  ],
};

describe("mapOrder", () => {
  it("maps a full order: money in reais, texts trimmed, items and their parts sorted", () => {
    const order = mapOrder(backendOrder);
    expect(order).toMatchObject({
      id: "o1",
      number: 12,
      code: "ab12",
      releasedAt: "2026-03-01T12:00:00Z",
      status: "delivering",
      total: 59.9,
      deliveryFee: 7,
      restaurantTradeName: "Pão de Açúcar",
      customer: "Maria",
      paymentMethodCode: "CASH",
      paymentMethodLabel: "Dinheiro",
      changeCents: 100,
      cancelReason: "",
      cancelNote: "",
      motoboyId: "m1",
      motoboyName: "Zé",
      motoboyPhone: "11988887777",
    });
    expect(order.items.map((item) => item.id)).toEqual(["i1", "i2"]);
    expect(order.items[0]).toEqual({
      id: "i1",
      dishId: "d1",
      name: "Burger",
      quantity: 2,
      unitPrice: 23.45,
      note: "sem cebola",
      lineTotal: 53.9,
      choices: [
        { id: "c1", groupTitle: "Pão", optionName: "Brioche", amount: 1, unit: "un", additionalPrice: 1.5 },
        { id: "c2", groupTitle: "Ponto", optionName: "Mal", amount: 1, unit: "un", additionalPrice: 0 },
      ],
      addons: [
        {
          id: "a1",
          groupTitle: "Extras",
          optionName: "Bacon",
          amount: 30,
          unit: "g",
          additionalPrice: 4,
          quantity: 2,
        },
      ],
    });
    expect(order.items[1]).toMatchObject({ note: "", choices: [], addons: [] });
  });

  it.each([
    [{ daily_number: 12, number: 345 }, 12],
    [{ daily_number: 0, number: 345 }, 345],
    [{ daily_number: null, number: 345 }, 345],
    [{ daily_number: -1, number: 345 }, 345],
    [{ daily_number: undefined, number: 7 }, 7],
  ])("number of %j is %i", (fields, expected) => {
    expect(mapOrder({ ...backendOrder, ...fields }).number).toBe(expected);
  });

  it.each([
    [{ change_cents: 0 }, 0],
    [{ change_cents: 2550 }, 25.5],
    [{ change_cents: null }, null],
    [{}, null],
  ])("change of %j is %j", (fields, expected) => {
    const order: Record<string, unknown> = { ...backendOrder, ...fields };
    if (!("change_cents" in fields)) delete order.change_cents;
    expect(mapOrder(order).changeCents).toBe(expected);
  });

  it("fills the defaults of a minimal order and takes the rider id from motoboy_id", () => {
    const order = mapOrder({ id: "o2", number: 3, status: "pending", total_cents: 1000, motoboy_id: "m9" });
    expect(order).toMatchObject({
      code: "",
      deliveryFee: 0,
      restaurantTradeName: "",
      customerPhone: "",
      customerAddress: "",
      paymentMethodCode: "",
      paymentMethodLabel: "",
      changeCents: null,
      motoboyId: "m9",
      motoboyName: "",
      motoboyPhone: "",
      items: [],
    });
    expect(mapOrder({ id: "o3" }).motoboyId).toBeNull();
  });

  it("keeps the backend order of items with equal sort_order", () => {
    const items = ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"].map((id, index) => ({
      id,
      sort_order: index % 3 === 0 ? 0 : 1,
    }));
    const ids = mapOrder({ ...backendOrder, items }).items.map((item) => item.id);
    expect(ids).toEqual(["a", "d", "g", "j", "b", "c", "e", "f", "h", "i", "k", "l"]);
  });
});

describe("mapOrdersReusing", () => {
  const record = (id: string, extra: Record<string, unknown> = {}) => ({
    ...backendOrder,
    id,
    updated_at: "2026-03-01T12:05:00.000Z",
    ...extra,
  });
  const earlierRecords = [record("o1"), record("o2"), record("o3")];

  it("hands back the earlier list itself when no record changed", () => {
    const earlier = mapOrdersReusing(earlierRecords, []);
    const again = mapOrdersReusing(structuredClone(earlierRecords), earlier);
    expect(again).toBe(earlier);
  });

  // Each row: what changed in o2's record, and whether o2 must be mapped again.
  it.each([
    {
      name: "a later update time",
      change: { updated_at: "2026-03-01T12:06:00.000Z", status: "delivered" },
      remap: true,
    },
    {
      name: "the rider's name (renamed in the riders' records)",
      change: { motoboy: { id: "m1", name: "Zeca", phone: "1" } },
      remap: true,
    },
    {
      name: "the rider's phone",
      change: { motoboy: { id: "m1", name: " Zé ", phone: "11900000000" } },
      remap: true,
    },
    { name: "the restaurant's name", change: { restaurant_trade_name: "Outro" }, remap: true },
    { name: "nothing it versions by (same update time)", change: { customer_name: "Maria" }, remap: false },
  ])("a record whose $name is re-mapped: $remap", ({ change, remap }) => {
    const earlier = mapOrdersReusing(earlierRecords, []);
    const next = mapOrdersReusing([record("o1"), record("o2", change), record("o3")], earlier);
    expect(next[0]).toBe(earlier[0]);
    expect(next[2]).toBe(earlier[2]);
    if (remap) {
      expect(next).not.toBe(earlier);
      expect(next[1]).not.toBe(earlier[1]);
      expect(next[1]).toEqual(mapOrder(record("o2", change)));
    } else {
      expect(next).toBe(earlier);
    }
  });

  it("maps new orders, drops gone ones and follows the new order of the list", () => {
    const earlier = mapOrdersReusing(earlierRecords, []);
    const next = mapOrdersReusing([record("o4"), record("o3"), record("o1")], earlier);
    expect(next.map((order) => order.id)).toEqual(["o4", "o3", "o1"]);
    expect(next[1]).toBe(earlier[2]);
    expect(next[2]).toBe(earlier[0]);
  });

  it("always maps records without an update time afresh", () => {
    const bare = [{ ...backendOrder, id: "o1" }];
    const earlier = mapOrdersReusing(bare, []);
    const next = mapOrdersReusing([{ ...backendOrder, id: "o1", status: "canceled" }], earlier);
    expect(next[0]).not.toBe(earlier[0]);
    expect(next[0].status).toBe("canceled");
  });
});

describe("mapDish", () => {
  const backendDish = {
    id: "d1",
    name: "X-Burger",
    category: "hamburger",
    price_cents: 3290,
    available: true,
    status: "published",
    unavailable_until: null,
    image_media_id: "media-1",
    image_url: "",
    ingredients: [
      { id: "g1", name: "Pão", amount: 0, unit: "  ", mandatory: true, additional: false },
      {
        id: "g2",
        name: "Queijo",
        amount: 2.5,
        unit: " g ",
        mandatory: false,
        additional: true,
        additional_price_cents: 250,
        available: false,
        unavailable_until: "2026-03-02T03:00:00Z",
        image_url: "https://cdn/queijo.png",
      },
    ],
    choice_groups: [
      {
        id: "cg2",
        title: "Pão",
        sort_order: 5,
        options: [{ id: "o1", name: "Brioche", is_default: true }],
      },
      {
        id: "cg1",
        title: "Ponto",
        sort_order: 1,
        available: false,
        options: [
          { id: "o3", name: "Bem passado", sort_order: 2, amount: null, unit: "un" },
          { id: "o2", name: "Mal passado", sort_order: 1, additional_price_cents: 100, unit: "" },
        ],
      },
    ],
    addon_groups: [
      {
        id: "ag1",
        title: "Extras",
        min_select: 0,
        max_select: 3,
        options: [{ id: "x1", name: "Bacon", additional_price_cents: 500, max_select: 2, sort_order: 0 }],
      },
    ],
  };

  it("maps prices, defaults, units, amounts and sorted groups", () => {
    const dish = mapDish(backendDish);
    expect(dish).toMatchObject({
      id: "d1",
      price: 32.9,
      cost: 0,
      availability: true,
      status: "published",
      unavailableUntil: null,
      imageMediaId: "media-1",
      imageUrl: null,
    });
    expect(dish.effectiveAvailable).toBeUndefined();
    expect(dish.ingredients).toEqual([
      {
        id: "g1",
        name: "Pão",
        amount: 1,
        unit: "un",
        mandatory: true,
        adicional: false,
        additionalPrice: 0,
        available: true,
        unavailableUntil: null,
        imageMediaId: null,
        imageUrl: null,
      },
      {
        id: "g2",
        name: "Queijo",
        amount: 2.5,
        unit: "g",
        mandatory: false,
        adicional: true,
        additionalPrice: 2.5,
        available: false,
        unavailableUntil: "2026-03-02T03:00:00Z",
        imageMediaId: null,
        imageUrl: "https://cdn/queijo.png",
      },
    ]);
    expect(dish.choiceGroups.map((group) => group.id)).toEqual(["cg1", "cg2"]);
    expect(dish.choiceGroups[0]).toMatchObject({ available: false, unavailableUntil: null });
    expect(dish.choiceGroups[0].options).toMatchObject([
      { id: "o2", amount: 1, unit: "un", additionalPrice: 1, isDefault: false, available: true },
      { id: "o3", amount: 1, unit: "un", additionalPrice: 0 },
    ]);
    expect(dish.choiceGroups[1].options[0]).toMatchObject({ isDefault: true, available: true });
    expect(dish.addonGroups[0]).toMatchObject({ id: "ag1", minSelect: 0, maxSelect: 3, available: true });
    expect(dish.addonGroups[0].options[0]).toMatchObject({
      id: "x1",
      amount: 1,
      unit: "un",
      additionalPrice: 5,
      minSelect: 0,
      maxSelect: 2,
      available: true,
      imageMediaId: null,
    });
  });

  it.each([
    ["draft", "draft"],
    ["published", "published"],
    ["archived", "published"],
    ["DRAFT", "published"],
    [undefined, "published"],
  ])("status %s maps to %s", (status, expected) => {
    expect(mapDish({ ...backendDish, status }).status).toBe(expected);
  });

  it("keeps effective_available only when the backend sent a boolean", () => {
    expect(mapDish({ ...backendDish, effective_available: false }).effectiveAvailable).toBe(false);
    expect(mapDish({ ...backendDish, effective_available: true }).effectiveAvailable).toBe(true);
    expect("effectiveAvailable" in mapDish({ ...backendDish, effective_available: null })).toBe(false);
  });

  it("maps a dish without lists to empty lists", () => {
    const dish = mapDish({ id: "d2", name: "Água", category: "soda", price_cents: 400, available: false });
    expect(dish).toMatchObject({ ingredients: [], choiceGroups: [], addonGroups: [], availability: false });
  });
});

describe("riders", () => {
  const rider = {
    id: "m1",
    restaurant_id: "r1",
    name: "Zé",
    phone: "11988887777",
    active: true,
    created_at: "2026-01-01T00:00:00Z",
    updated_at: "2026-01-02T00:00:00Z",
  };

  it("maps riders and their statistics", () => {
    expect(mapRider(rider)).toEqual({
      id: "m1",
      restaurantId: "r1",
      name: "Zé",
      phone: "11988887777",
      active: true,
      createdAt: "2026-01-01T00:00:00Z",
      updatedAt: "2026-01-02T00:00:00Z",
    });
    expect(mapRiderStats({ ...rider, delivered_count: 40, delivering_count: 2 })).toEqual({
      id: "m1",
      name: "Zé",
      phone: "11988887777",
      active: true,
      deliveredCount: 40,
      deliveringCount: 2,
    });
  });

  it("maps the activity with its orders, period and monthly figures", () => {
    const activity = mapRiderActivity({
      motoboy: rider,
      delivering: [{ id: "o1", daily_number: 4, total_cents: 1000 }],
      history: [{ id: "o2", number: 9, total_cents: 2050 }],
      history_page: 2,
      history_page_size: 10,
      history_total: 31,
      history_pages: 4,
      period: {
        from: null,
        to: null,
        year: 2026,
        month: 3,
        custom: false,
        delivered_count: 12,
        revenue_cents: 45678,
      },
      monthly: [{ year: 2026, month: 3, delivered_count: 12, revenue_cents: 45678 }],
      monthly_year: 2026,
    });
    expect(activity.motoboy.id).toBe("m1");
    expect(activity.delivering.map((o) => [o.number, o.total])).toEqual([[4, 10]]);
    expect(activity.history.map((o) => [o.number, o.total])).toEqual([[9, 20.5]]);
    expect(activity).toMatchObject({
      historyPage: 2,
      historyPageSize: 10,
      historyTotal: 31,
      historyPages: 4,
    });
    expect(activity.period).toEqual({
      from: null,
      to: null,
      year: 2026,
      month: 3,
      custom: false,
      deliveredCount: 12,
      revenue: 456.78,
    });
    expect(activity.monthly).toEqual([{ year: 2026, month: 3, deliveredCount: 12, revenue: 456.78 }]);
    expect(activity.monthlyYear).toBe(2026);
  });

  it("gives empty lists when the activity has none", () => {
    const activity = mapRiderActivity({ motoboy: rider, period: { custom: true, from: "2026-01-01" } });
    expect(activity).toMatchObject({ delivering: [], history: [], monthly: [] });
    expect(activity.period).toMatchObject({ custom: true, from: "2026-01-01", to: null, revenue: 0 });
  });
});

describe("mapDashboard", () => {
  it("maps figures to reais, keeps null percentages and fills missing lists", () => {
    const summary = mapDashboard({
      revenue_month_cents: 1234567,
      revenue_month_change_pct: 12.5,
      gross_margin_month_pct: null,
      orders_month: 80,
      orders_month_change_pct: null,
      orders_today: 3,
      orders_today_change_pct: -50,
      cancellations_month: 1,
      revenue_series: [{ date: "2026-03-01", revenue_cents: 9990 }],
      popular_month_total: 0,
    });
    expect(summary).toEqual({
      revenueMonth: 12345.67,
      revenueMonthChangePct: 12.5,
      grossProfitMonth: 0,
      grossProfitMonthChangePct: null,
      grossMarginMonthPct: null,
      grossMarginMonthChangePct: null,
      ordersMonth: 80,
      ordersMonthChangePct: null,
      ordersToday: 3,
      ordersTodayChangePct: -50,
      cancellationsMonth: 1,
      cancellationsMonthChangePct: null,
      revenueSeries: [{ date: "2026-03-01", revenue: 99.9 }],
      popularProducts: [],
      popularMonthTotal: 0,
      popularMonthChangePct: null,
    });
  });
});
