import { describe, expect, it, vi } from "vitest";
import type { CreateOrderInput } from "../../api/orders";
import { ApiError, NETWORK_FAILURE_MESSAGE, TIMED_OUT_MESSAGE } from "../../api/request";
import type { Order } from "../../api/types";
import { createOrFind, findLaunched, UNCONFIRMED_LAUNCH, type LostCreateSearch } from "./counterLaunch";
import { makeOrder } from "./testing/orders";

const SENT_AT = Date.parse("2026-12-15T10:00:00Z");

// What the counter sent: the fixture order's customer, its one line and its total (R$ 45,00).
const input: CreateOrderInput = {
  customerName: "Cliente c7",
  customerPhone: "(11) 98765-4321",
  customerAddress: "Rua A, 1",
  paymentMethodCode: "PIX",
  items: [{ dishId: "d1", quantity: 2, note: "", choiceOptionIds: [], addons: [] }],
};
const search: LostCreateSearch = { input, totalCents: 4500, knownIds: new Set(["o1"]), sentAt: SENT_AT };

function listed(id: string, extra: Partial<Order> = {}): Order {
  return makeOrder(id, "pending", { customer: "Cliente c7", releasedAt: "2026-12-15T10:00:01Z", ...extra });
}

describe("finding the order a lost create made", () => {
  const line = listed("x").items[0];
  it.each<[string, Partial<Order>, boolean]>([
    ["the same customer, lines and total", {}, true],
    ["created a few minutes before the answer was lost", { releasedAt: "2026-12-15T09:55:00Z" }, true],
    ["created long before", { releasedAt: "2026-12-15T09:40:00Z" }, false],
    ["another phone", { customerPhone: "11900000000" }, false],
    ["another name", { customer: "Outro" }, false],
    ["another total", { total: 45.1 }, false],
    ["another quantity", { items: [{ ...line, quantity: 3 }] }, false],
    ["another note", { items: [{ ...line, note: "sem cebola" }] }, false],
    ["one line more", { items: [line, { ...line, dishId: "d2" }] }, false],
    ["cancelled", { status: "canceled" }, false],
  ])("%s → %s", (_, extra, found) => {
    expect(findLaunched([listed("c7", extra)], search)?.id ?? null).toBe(found ? "c7" : null);
  });

  it("never takes an order that was on the board before the create was sent, and prefers the newest", () => {
    const before = listed("o1");
    const older = listed("c2", { releasedAt: "2026-12-15T09:58:00Z", number: 2 });
    const newest = listed("c3", { releasedAt: "2026-12-15T10:00:02Z", number: 3 });
    expect(findLaunched([before], search)).toBeNull();
    expect(findLaunched([before, older, newest], search)?.id).toBe("c3");
  });
});

describe("creating or finding", () => {
  const lost = (message: string) => new ApiError(message, null);

  it.each<[string, () => Promise<Order>, () => Promise<Order[]>, string | { id: string; again: boolean }]>([
    ["answered", async () => listed("c1"), async () => [], { id: "c1", again: false }],
    [
      "time limit, found on the list",
      () => Promise.reject(lost(TIMED_OUT_MESSAGE)),
      async () => [listed("c7")],
      { id: "c7", again: true },
    ],
    [
      "connection lost, found on the list",
      () => Promise.reject(lost(NETWORK_FAILURE_MESSAGE)),
      async () => [listed("c7")],
      { id: "c7", again: true },
    ],
    [
      "time limit, not on the list: a retry is safe",
      () => Promise.reject(lost(TIMED_OUT_MESSAGE)),
      async () => [listed("c7", { total: 1 })],
      TIMED_OUT_MESSAGE,
    ],
    [
      "time limit, the list fails too",
      () => Promise.reject(lost(TIMED_OUT_MESSAGE)),
      () => Promise.reject(lost(TIMED_OUT_MESSAGE)),
      UNCONFIRMED_LAUNCH,
    ],
  ])("%s", async (_, create, list, expected) => {
    const outcome = createOrFind({ create, list }, search);
    if (typeof expected === "string") await expect(outcome).rejects.toThrow(expected);
    else
      await expect(outcome).resolves.toMatchObject({
        order: { id: expected.id },
        alreadyLaunched: expected.again,
      });
  });

  it("does not look for an order the backend refused", async () => {
    const list = vi.fn(async () => [listed("c7")]);
    const refused = new ApiError("Pedido mínimo não atingido.", 400);
    await expect(createOrFind({ create: () => Promise.reject(refused), list }, search)).rejects.toBe(refused);
    expect(list).not.toHaveBeenCalled();
  });
});
