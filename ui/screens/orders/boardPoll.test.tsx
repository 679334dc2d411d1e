// The board under polls, with the real provider, lifecycle and order mapping: only the backend's
// answers are fixed by the test. A row's drawing is counted through `paymentLabel`, which every row
// calls once per render with its order.

import { act, render, screen, within } from "@testing-library/react";
import { useEffect } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../../api/types";
import { fakeWindowWidth, type FakeWindowWidth } from "../shared/testing/windowWidth";
import { DEFAULT_ORDERS_POLL_MS } from "./config";

const backend = vi.hoisted(() => ({ list: [] as Record<string, unknown>[] }));
vi.mock("../../api/request", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../api/request")>()),
  apiRequestText: async (path: string, _options: unknown, read: (text: string) => unknown) => {
    if (!path.endsWith("/orders")) throw new Error(`unexpected request ${path}`);
    return read(JSON.stringify(backend.list));
  },
}));
vi.mock("./status", async (importOriginal) => {
  const real = await importOriginal<typeof import("./status")>();
  return { ...real, paymentLabel: vi.fn(real.paymentLabel) };
});
vi.mock("../../printing/readiness", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../printing/readiness")>()),
  checkKitchenPrinterConfigured: async () => true,
}));
vi.mock("./tone", () => ({ playNewOrderTone: () => undefined }));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1" }),
}));
vi.mock("../../session/SessionScopeProvider", () => ({
  useSessionScope: () => ({ authUserId: "u1", ready: true }),
}));

const { OrdersProvider, useOrders } = await import("./OrdersProvider");
const { OrdersBoard } = await import("./OrdersBoard");
const { paymentLabel } = await import("./status");

function record(n: number, status: string, updatedAt = "2026-12-15T10:00:00.000Z") {
  return {
    id: `o${n}`,
    daily_number: n,
    created_at: "2026-12-15T10:00:00.000Z",
    updated_at: updatedAt,
    status,
    total_cents: 1000 + n,
    customer_name: `Cliente ${n}`,
    payment_method_code: "PIX",
    items: [{ id: `o${n}-i1`, dish_name: "X-Burger", quantity: 1, unit_price_cents: 1000 }],
  };
}

let seen: readonly Order[] = [];
function Probe() {
  const { orders } = useOrders();
  useEffect(() => {
    seen = orders;
  }, [orders]);
  return null;
}

async function poll() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(DEFAULT_ORDERS_POLL_MS);
  });
}

/** How often each order's row was drawn since the last call. */
function drawn(): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const [order] of vi.mocked(paymentLabel).mock.calls) {
    const { id } = order as Order;
    counts[id] = (counts[id] ?? 0) + 1;
  }
  vi.mocked(paymentLabel).mockClear();
  return counts;
}

let width: FakeWindowWidth;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-12-15T10:03:10.000Z"));
  width = fakeWindowWidth(1280);
  backend.list = Array.from({ length: 30 }, (_, i) => record(i + 1, i % 3 === 0 ? "preparing" : "pending"));
  render(
    <MemoryRouter>
      <OrdersProvider>
        <Probe />
        <OrdersBoard />
      </OrdersProvider>
    </MemoryRouter>,
  );
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
  expect(screen.getByTestId("order-row-o1")).toBeInTheDocument();
  drawn();
});

afterEach(() => {
  vi.useRealTimers();
  width.restore();
});

describe("the board under polls", () => {
  it("draws nothing again when a poll changed nothing, and keeps the list object", async () => {
    const before = seen;
    await poll();
    expect(drawn()).toEqual({});
    expect(seen).toBe(before);
  });

  it("draws only the row of the order a poll changed; the others keep their objects", async () => {
    const before = seen;
    backend.list[1] = record(2, "delivering", "2026-12-15T10:07:00.000Z");
    await poll();
    expect(drawn()).toEqual({ o2: 1 });
    expect(seen).not.toBe(before);
    seen.forEach((order, index) => {
      if (order.id === "o2") expect(order).not.toBe(before[index]);
      else expect(order).toBe(before[index]);
    });
    const row = screen.getByTestId("order-row-o2");
    expect(row).toHaveTextContent("Em entrega");
    expect(within(row).getByRole("button", { name: "Finalizar" })).toBeInTheDocument();
  });

  it("moves the relative times on with its own clock while the orders stay as they are", async () => {
    expect(screen.getByTestId("order-row-o1")).toHaveTextContent("há 3 minutos");
    await poll();
    await poll();
    expect(screen.getByTestId("order-row-o1")).toHaveTextContent("há 4 minutos");
  });

  it("renders only the visible page, and the status filter still finds the right rows", async () => {
    expect(screen.getAllByTestId(/^order-row-/)).toHaveLength(10);
    backend.list[4] = record(5, "delivered", "2026-12-15T10:08:00.000Z");
    await poll();
    await act(async () => {
      screen.getByRole("radio", { name: "Entregue" }).click();
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(screen.getAllByTestId(/^order-row-/).map((row) => row.dataset.testid)).toEqual(["order-row-o5"]);
    await act(async () => {
      screen.getByRole("radio", { name: "Em preparo" }).click();
      await vi.advanceTimersByTimeAsync(0);
    });
    const preparing = backend.list.filter((entry) => entry.status === "preparing").map((entry) => entry.id);
    expect(preparing).toHaveLength(10);
    expect(screen.getAllByTestId(/^order-row-/).map((row) => row.dataset.testid)).toEqual(
      preparing.map((id) => `order-row-${String(id)}`),
    );
  });
});
