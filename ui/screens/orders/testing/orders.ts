// Order records for the board's tests.

import type { Order, OrderStatus } from "../../../api/types";

export function makeOrder(id: string, status: OrderStatus = "pending", extra: Partial<Order> = {}): Order {
  return {
    id,
    number: Number(id.replace(/\D/g, "")) || 1,
    code: "",
    releasedAt: "2026-12-15T10:00:00Z",
    status,
    items: [
      {
        id: `${id}-i1`,
        dishId: "d1",
        name: "X-Burger",
        quantity: 2,
        unitPrice: 20,
        note: "",
        lineTotal: 40,
        choices: [],
        addons: [],
      },
    ],
    total: 45,
    deliveryFee: 5,
    restaurantTradeName: "Pizzaria Centro",
    customer: `Cliente ${id}`,
    customerPhone: "11987654321",
    customerAddress: "Rua A, 1",
    paymentMethodCode: "PIX",
    paymentMethodLabel: "",
    changeCents: null,
    cancelReason: "",
    cancelNote: "",
    motoboyId: null,
    motoboyName: "",
    motoboyPhone: "",
    ...extra,
  };
}
