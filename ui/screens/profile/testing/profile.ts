import type { RestaurantProfile } from "../../../api/types";

export function makeProfile(overrides: Partial<RestaurantProfile> = {}): RestaurantProfile {
  return {
    restaurant_id: "r1",
    trade_name: "Pizzaria Bella",
    about: "Forno a lenha",
    slug: "pizzaria-bella",
    logo_url: null,
    timezone: "America/Sao_Paulo",
    address: {
      cep: "01310-100",
      street: "Avenida Paulista",
      number: "1000",
      complement: "",
      neighborhood: "Bela Vista",
      city: "São Paulo",
      state: "SP",
      country: "BR",
    },
    payments: [{ code: "PIX", label: "PIX", is_active: true }],
    pix_key: "pix@bella.com",
    segments: [{ code: "PIZZERIA", periods: ["night"] }],
    business_hours: [{ day_of_week: 2, opens_at: "18:00:00", closes_at: "23:00:00" }],
    delivery_radius_meters: 3000,
    min_order_cents: 2000,
    delivery_fee_mode: "fixed",
    fixed_delivery_fee_cents: 500,
    estimated_delivery_time: "30-45 min",
    delivery_neighborhoods: [],
    status_code: "ACTIVE",
    is_open: true,
    paused_until: null,
    force_open_until: null,
    ...overrides,
  };
}
