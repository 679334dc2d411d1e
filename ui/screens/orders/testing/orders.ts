// Order records and a provider value for the board's tests.

import { vi } from "vitest";
import type { Order, OrderStatus } from "../../../api/types";
import type { OrdersValue } from "../OrdersProvider";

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

/** What `useOrders` gives, with idle defaults and spies for the operations. */
export function fakeOrdersValue(partial: Partial<OrdersValue> = {}): OrdersValue {
  const orders = partial.orders ?? [];
  const unprinted = partial.unprintedOrderIds ?? new Set<string>();
  return {
    orders,
    pendingCount: orders.filter((order) => order.status === "pending").length,
    isLoading: false,
    errorMessage: null,
    connectionNotice: null,
    newOrderIds: new Set(),
    countAutoAcceptBacklog: () => 0,
    alertsMuted: false,
    setAlertsMuted: vi.fn(),
    autoAcceptOrders: false,
    setAutoAcceptOrders: vi.fn(),
    kitchenPrinterConfigured: true,
    refreshKitchenPrinterConfigured: vi.fn(),
    unprintedOrderIds: unprinted,
    isOrderUnprinted: (id: string) => unprinted.has(id),
    markOrderPrinted: vi.fn(),
    markOrderUnprinted: vi.fn(),
    printQueue: [],
    dismissPrintQueueHead: vi.fn(),
    dismissPrintQueueOrder: vi.fn(),
    completeAcceptPrint: vi.fn(),
    reload: vi.fn(),
    createOrder: vi.fn(),
    advanceStatus: vi.fn(),
    cancelOrder: vi.fn(),
    ...partial,
  };
}
