import { http, HttpResponse } from "msw";
import { describe, expect, it } from "vitest";
import { buildSettings } from "../config/buildSettings";
import { createCustomer, listCustomers } from "./customers";
import { getDashboard } from "./dashboard";
import { createDish, deleteDish, listDishes, updateDish } from "./dishes";
import { discardUploads, presignUpload } from "./media";
import { buildOrderBody, cancelOrder, createOrder, listOrders, updateOrderStatus } from "./orders";
import {
  clearProfileLogo,
  getRestaurantProfile,
  updateBusinessHours,
  updateDeliveryNeighborhoods,
  updateDeliveryRules,
  updateProfileAbout,
  updateProfileLocation,
  updateProfileLogo,
  updateProfilePayments,
  updateProfileSegments,
  updateProfileSlug,
} from "./profile";
import { completeRegistration } from "./registration";
import { createRestaurant, listMyRestaurants } from "./restaurants";
import {
  createRider,
  getRiderActivity,
  listRiders,
  listRiderStats,
  riderActivityQuery,
  updateRider,
} from "./riders";
import { checkSlugAvailability } from "./slugs";
import { setStoreStatus, syncStoreStatus } from "./storeStatus";
import { captureInto, startMockServer, type Captured } from "./testing/server";

const server = startMockServer();

function backend(status: number, body: string | null) {
  const seen: Captured[] = [];
  const capture = captureInto(seen);
  server.use(
    http.all(`${buildSettings.apiBaseUrl}/v1/*`, async ({ request }) => {
      await capture(request);
      return new HttpResponse(body, { status, headers: { "Content-Type": "application/json" } });
    }),
  );
  return seen;
}

const address = {
  cep: "01310-100",
  street: "Av. Paulista",
  number: "1000",
  complement: "",
  neighborhood: "Bela Vista",
  city: "São Paulo",
  state: "SP",
};

type Case = [string, () => Promise<unknown>, string, string, unknown, string];

// name, call, method, path as sent, body (undefined = none), fallback message
const operations: Case[] = [
  [
    "restaurants",
    () => listMyRestaurants(),
    "GET",
    "/v1/admin/me/restaurants",
    undefined,
    "Falha ao carregar os restaurantes.",
  ],
  [
    "create restaurant",
    () => createRestaurant({ ownerId: "u1", tradeName: "Loja", email: "a@b.c" }),
    "POST",
    "/v1/admin/restaurants",
    { owner_id: "u1", trade_name: "Loja", email: "a@b.c", phone: "", legal_name: "", cnpj: "" },
    "Falha ao cadastrar o restaurante.",
  ],
  [
    "finish registration",
    () =>
      completeRegistration({
        authUserId: "u1",
        tradeName: "Loja",
        email: "a@b.c",
        document: "123",
        whatsapp: "(11) 99999-0000",
        slug: "loja",
        address,
      }),
    "POST",
    "/v1/admin/register/complete",
    {
      auth_user_id: "u1",
      trade_name: "Loja",
      email: "a@b.c",
      document: "123",
      whatsapp: "(11) 99999-0000",
      slug: "loja",
      address: { ...address, country: "BR", longitude: 0, latitude: 0 },
    },
    "Falha ao finalizar o cadastro.",
  ],
  [
    "slug availability",
    () => checkSlugAvailability("pão & cia", "r1"),
    "GET",
    "/v1/discover/slugs/available?slug=p%C3%A3o+%26+cia&restaurant_id=r1",
    undefined,
    "Falha ao verificar disponibilidade do link.",
  ],
  [
    "profile",
    () => getRestaurantProfile("r1"),
    "GET",
    "/v1/admin/restaurants/r1/profile",
    undefined,
    "Falha ao carregar os dados da loja.",
  ],
  [
    "about",
    () => updateProfileAbout("r1", { trade_name: "Loja", about: "Boa" }),
    "PUT",
    "/v1/admin/restaurants/r1/profile/about",
    { trade_name: "Loja", about: "Boa" },
    "Falha ao salvar as informações da loja.",
  ],
  [
    "logo",
    () => updateProfileLogo("r1", { storage_key: "k", url: "u", content_type: "image/png" }),
    "PUT",
    "/v1/admin/restaurants/r1/profile",
    { new_logo: { storage_key: "k", url: "u", content_type: "image/png" } },
    "Falha ao salvar a foto da loja.",
  ],
  [
    "clear logo",
    () => clearProfileLogo("r1"),
    "PUT",
    "/v1/admin/restaurants/r1/profile",
    { clear_logo: true },
    "Falha ao salvar a foto da loja.",
  ],
  [
    "slug",
    () => updateProfileSlug("r1", "loja"),
    "PUT",
    "/v1/admin/restaurants/r1/profile/slug",
    { slug: "loja" },
    "Falha ao salvar o link da loja.",
  ],
  [
    "location",
    () => updateProfileLocation("r1", { ...address, complement: null, country: "BR" }),
    "PUT",
    "/v1/admin/restaurants/r1/profile/location",
    { ...address, complement: null, country: "BR" },
    "Falha ao salvar as informações da loja.",
  ],
  [
    "payments",
    () => updateProfilePayments("r1", ["CASH"], null),
    "PUT",
    "/v1/admin/restaurants/r1/profile/payments",
    { codes: ["CASH"], pix_key: "" },
    "Falha ao salvar as informações da loja.",
  ],
  [
    "segments",
    () => updateProfileSegments("r1", ["BURGER"], [{ code: "BURGER", periods: ["night"] }]),
    "PUT",
    "/v1/admin/restaurants/r1/profile/segments",
    { codes: ["BURGER"], periods: [{ code: "BURGER", periods: ["night"] }] },
    "Falha ao salvar as informações da loja.",
  ],
  [
    "opening hours",
    () => updateBusinessHours("r1", [{ day_of_week: 0, opens_at: "18:00", closes_at: "23:00" }]),
    "PUT",
    "/v1/admin/restaurants/r1/profile/business-hours",
    { business_hours: [{ day_of_week: 0, opens_at: "18:00", closes_at: "23:00" }] },
    "Falha ao salvar as informações da loja.",
  ],
  [
    "delivery rules",
    () =>
      updateDeliveryRules("r1", {
        delivery_radius_meters: null,
        min_order_cents: 2000,
        delivery_fee_mode: "zone",
        fixed_delivery_fee_cents: 0,
        estimated_delivery_time: "30-45 min",
      }),
    "PUT",
    "/v1/admin/restaurants/r1/profile/delivery",
    {
      delivery_radius_meters: null,
      min_order_cents: 2000,
      delivery_fee_mode: "zone",
      fixed_delivery_fee_cents: 0,
      estimated_delivery_time: "30-45 min",
    },
    "Falha ao salvar as configurações de entrega.",
  ],
  [
    "neighbourhoods",
    () =>
      updateDeliveryNeighborhoods("r1", [
        { neighborhood_name: "Centro", city: "SP", state: "SP", fee_cents: 500 },
      ]),
    "PUT",
    "/v1/admin/restaurants/r1/profile/delivery/neighborhoods",
    { neighborhoods: [{ neighborhood_name: "Centro", city: "SP", state: "SP", fee_cents: 500 }] },
    "Falha ao salvar os bairros de entrega.",
  ],
  [
    "store status",
    () => setStoreStatus("r1", "PAUSED", "Loja fechada pelo painel apenas para hoje"),
    "POST",
    "/v1/admin/restaurants/r1/status",
    { status_code: "PAUSED", reason: "Loja fechada pelo painel apenas para hoje" },
    "Falha ao atualizar o status da loja.",
  ],
  [
    "status sync",
    () => syncStoreStatus("r1"),
    "POST",
    "/v1/admin/restaurants/r1/status/sync",
    undefined,
    "Falha ao sincronizar o status da loja.",
  ],
  [
    "dashboard",
    () => getDashboard("r1"),
    "GET",
    "/v1/admin/restaurants/r1/dashboard",
    undefined,
    "Falha ao carregar o dashboard.",
  ],
  [
    "orders",
    () => listOrders("r1"),
    "GET",
    "/v1/admin/restaurants/r1/orders",
    undefined,
    "Falha ao carregar os pedidos.",
  ],
  [
    "orders by status",
    () => listOrders("r1", { status: "pending" }),
    "GET",
    "/v1/admin/restaurants/r1/orders?status=pending",
    undefined,
    "Falha ao carregar os pedidos.",
  ],
  [
    "order status",
    () => updateOrderStatus("r1", "o1", "preparing"),
    "POST",
    "/v1/admin/restaurants/r1/orders/o1/status",
    { status: "preparing" },
    "Falha ao atualizar o status.",
  ],
  [
    "dispatch with rider",
    () => updateOrderStatus("r1", "o1", "delivering", "m1"),
    "POST",
    "/v1/admin/restaurants/r1/orders/o1/status",
    { status: "delivering", motoboy_id: "m1" },
    "Falha ao atualizar o status.",
  ],
  [
    "cancel",
    () => cancelOrder("r1", "o1", { confirmation: "AB12", reason: "Cliente desistiu", note: "" }),
    "POST",
    "/v1/admin/restaurants/r1/orders/o1/cancel",
    { confirmation: "AB12", reason: "Cliente desistiu", note: "" },
    "Falha ao cancelar o pedido.",
  ],
  [
    "dishes",
    () => listDishes("r1"),
    "GET",
    "/v1/admin/restaurants/r1/dishes",
    undefined,
    "Falha ao carregar os pratos.",
  ],
  [
    "create dish",
    () =>
      createDish("r1", {
        name: "X",
        category: "combo",
        price_cents: 100,
        cost_cents: 0,
        available: false,
        ingredients: [],
        choice_groups: [],
        addon_groups: [],
      }),
    "POST",
    "/v1/admin/restaurants/r1/dishes",
    {
      name: "X",
      category: "combo",
      price_cents: 100,
      cost_cents: 0,
      available: false,
      status: "draft",
      ingredients: [],
      choice_groups: [],
      addon_groups: [],
    },
    "Falha ao criar o prato.",
  ],
  [
    "update dish",
    () => updateDish("r1", "d1", { price_cents: 990 }),
    "PUT",
    "/v1/admin/restaurants/r1/dishes/d1",
    { price_cents: 990 },
    "Falha ao atualizar o prato.",
  ],
  [
    "delete dish",
    () => deleteDish("r1", "d1"),
    "DELETE",
    "/v1/admin/restaurants/r1/dishes/d1",
    undefined,
    "Falha ao remover o prato.",
  ],
  [
    "presign",
    () => presignUpload("r1", { purpose: "logo", content_type: "image/png", filename: "a.png" }),
    "POST",
    "/v1/admin/restaurants/r1/media/presign",
    { purpose: "logo", content_type: "image/png", filename: "a.png" },
    "Falha ao preparar o upload da imagem.",
  ],
  [
    "discard",
    () => discardUploads("r1", ["k"]),
    "DELETE",
    "/v1/admin/restaurants/r1/media",
    { storage_keys: ["k"] },
    "Falha ao remover imagens não salvas.",
  ],
  [
    "riders",
    () => listRiders("r1"),
    "GET",
    "/v1/admin/restaurants/r1/motoboys",
    undefined,
    "Falha ao carregar motoboys.",
  ],
  [
    "active riders",
    () => listRiders("r1", { activeOnly: true }),
    "GET",
    "/v1/admin/restaurants/r1/motoboys?active=true",
    undefined,
    "Falha ao carregar motoboys.",
  ],
  [
    "rider stats",
    () => listRiderStats("r1"),
    "GET",
    "/v1/admin/restaurants/r1/motoboys/stats",
    undefined,
    "Falha ao carregar estatísticas dos motoboys.",
  ],
  [
    "create rider",
    () => createRider("r1", { name: "Zé", phone: "+55 (11) 98888-7777" }),
    "POST",
    "/v1/admin/restaurants/r1/motoboys",
    { name: "Zé", phone: "5511988887777" },
    "Falha ao cadastrar motoboy.",
  ],
  [
    "deactivate rider",
    () => updateRider("r1", "m1", { active: false }),
    "PUT",
    "/v1/admin/restaurants/r1/motoboys/m1",
    { active: false },
    "Falha ao atualizar motoboy.",
  ],
  [
    "rider activity",
    () => getRiderActivity("r1", "m1", { historyPageSize: 10, historyPage: 1, month: "all", year: 2026 }),
    "GET",
    "/v1/admin/restaurants/r1/motoboys/m1/activity?year=2026&month=all&history_page=1&history_page_size=10",
    undefined,
    "Falha ao carregar atividade do motoboy.",
  ],
  [
    "customers",
    () => listCustomers("r1"),
    "GET",
    "/v1/admin/restaurants/r1/customers",
    undefined,
    "Falha ao carregar os clientes.",
  ],
  [
    "create customer",
    () => createCustomer("r1", { name: "Ana", whatsapp: "(11) 99999-0000", address }),
    "POST",
    "/v1/admin/restaurants/r1/customers",
    {
      name: "Ana",
      whatsapp: "(11) 99999-0000",
      address: {
        cep: "01310-100",
        street: "Av. Paulista",
        number: "1000",
        neighborhood: "Bela Vista",
        city: "São Paulo",
        state: "SP",
        country: "BR",
      },
    },
    "Falha ao cadastrar o cliente.",
  ],
];

describe("catalogue", () => {
  it.each(operations)("%s: %s %s", async (_name, call, method, path, body, fallback) => {
    const seen = backend(500, "");
    await expect(call()).rejects.toThrow(fallback);
    expect(seen).toHaveLength(1);
    const [request] = seen;
    expect(request.method).toBe(method);
    expect(`${request.url.pathname}${request.url.search}`).toBe(path);
    if (body === undefined) expect(request.body).toBe("");
    else expect(JSON.parse(request.body)).toEqual(body);
  });

  it("encodes ids so they stay one path segment", async () => {
    const seen = backend(200, "[]");
    await listOrders("r/1?x=1");
    expect(seen[0].url.pathname).toBe("/v1/admin/restaurants/r%2F1%3Fx%3D1/orders");
    expect(seen[0].url.search).toBe("");
  });

  it.each<[string, () => Promise<unknown>]>([
    ["create order", () => createOrder("r1", buildInput())],
    ["profile", () => getRestaurantProfile("r1")],
    ["dashboard", () => getDashboard("r1")],
  ])("%s: a success without a record fails with the operation's message", async (_name, call) => {
    backend(200, "");
    await expect(call()).rejects.toThrow(/^Falha ao/);
  });

  it("maps successful answers", async () => {
    backend(200, '[{"id":"o1","daily_number":3,"total_cents":1250}]');
    await expect(listOrders("r1")).resolves.toMatchObject([{ id: "o1", number: 3, total: 12.5 }]);
    backend(200, '{"available":false,"reason":"taken","message":"Em uso"}');
    await expect(checkSlugAvailability("loja")).resolves.toEqual({
      available: false,
      reason: "taken",
      message: "Em uso",
    });
  });

  it("hands back the list the caller holds when the orders' answer did not change, and maps a changed one", async () => {
    const text = '[{"id":"o1","updated_at":"2026-01-01T10:00:00.000Z","status":"pending"}]';
    backend(200, text);
    const first = await listOrders("r1");
    expect(await listOrders("r1", { reuse: first })).toBe(first);
    backend(200, text.replace('"pending"', '"preparing"').replace("10:00:00", "10:01:00"));
    const next = await listOrders("r1", { reuse: first });
    expect(next).not.toBe(first);
    expect(next[0].status).toBe("preparing");
    backend(200, '{"error":"fora"}');
    await expect(listOrders("r1", { reuse: next })).rejects.toThrow("Falha ao carregar os pedidos.");
  });

  it("checks a slug without a restaurant id when none is given", async () => {
    const seen = backend(200, '{"available":true}');
    await checkSlugAvailability("loja");
    expect(seen[0].url.search).toBe("?slug=loja");
  });
});

function buildInput() {
  return {
    customerName: "Ana",
    customerPhone: "(11) 99999-0000",
    customerAddress: "Rua A, 1",
    paymentMethodCode: "CASH",
    changeCents: 50.005,
    items: [
      {
        dishId: "d1",
        quantity: 2,
        note: "sem cebola",
        choiceOptionIds: ["c1"],
        addons: [{ optionId: "a1", quantity: 3 }],
      },
    ],
  };
}

describe("order body", () => {
  it("converts the change to cents and fills the optional texts", () => {
    expect(buildOrderBody(buildInput())).toEqual({
      customer_name: "Ana",
      customer_phone: "(11) 99999-0000",
      customer_address: "Rua A, 1",
      customer_neighborhood: "",
      customer_city: "",
      payment_method_code: "CASH",
      change_cents: 5001,
      items: [
        {
          dish_id: "d1",
          quantity: 2,
          note: "sem cebola",
          choice_option_ids: ["c1"],
          addons: [{ option_id: "a1", quantity: 3 }],
        },
      ],
    });
  });

  it.each([
    ["PIX", 50, null],
    ["CASH", null, null],
    ["CASH", 0, 0],
    ["CASH", Number.NaN, null],
  ])("payment %s with change %s sends change_cents %s", (code, change, expected) => {
    expect(
      buildOrderBody({ ...buildInput(), paymentMethodCode: code, changeCents: change }).change_cents,
    ).toBe(expected);
  });
});

describe("riderActivityQuery", () => {
  it.each([
    [{}, ""],
    [{ year: 2026, month: 3 }, "?year=2026&month=3"],
    [{ to: "2026-01-31", from: "2026-01-01", year: 2026 }, "?year=2026&from=2026-01-01&to=2026-01-31"],
    [{ historyPage: 2 }, "?history_page=2"],
  ])("%j → %s", (query, expected) => {
    expect(riderActivityQuery(query)).toBe(expected);
  });
});
