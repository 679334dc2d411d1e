import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../../api/types";
import { deferred, type FakeBridge } from "../../printing/testing/fakeBridge";
import { useFakeBridge } from "../../printing/testing/useFakeBridge";
import { readPrintStatus, writePrintStatus } from "../../printing/printStatus";
import { makeOrder } from "./testing/orders";
import type { CounterLaunch } from "./counterLaunch";
import { ApiError, TIMED_OUT_MESSAGE } from "../../api/request";

// --- fakes of the backend, the printer check, the session and the tone ---
const backend = vi.hoisted(() => ({
  listOrders: vi.fn<(rid: string) => Promise<Order[]>>(),
  updateOrderStatus:
    vi.fn<(rid: string, id: string, status: string, rider?: string | null) => Promise<Order>>(),
  cancelOrder: vi.fn(),
  createOrder: vi.fn(),
}));
const printer = vi.hoisted(() => ({ check: vi.fn<() => Promise<boolean>>() }));
const tone = vi.hoisted(() => ({ play: vi.fn() }));
const session = vi.hoisted(() => ({ restaurantId: "r1" as string | null, userId: "u1" }));

vi.mock("../../api/orders", () => backend);
vi.mock("../../printing/readiness", () => ({ checkKitchenPrinterConfigured: printer.check }));
vi.mock("./tone", () => ({ playNewOrderTone: tone.play }));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: session.restaurantId }),
}));
vi.mock("../../session/SessionScopeProvider", () => ({
  useSessionScope: () => ({ authUserId: session.userId, ready: true }),
}));

const { OrdersProvider, useOrders, NEW_ORDER_HIGHLIGHT_MS } = await import("./OrdersProvider");

const wrapper = ({ children }: { children: ReactNode }) => <OrdersProvider>{children}</OrdersProvider>;

async function flush(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function mount() {
  const view = renderHook(() => useOrders(), { wrapper });
  return view;
}

/** Answers the status POST with the order moved to that status. */
function acceptAnswers() {
  backend.updateOrderStatus.mockImplementation(async (_rid, id, status) =>
    makeOrder(id, status as Order["status"]),
  );
}

const fakeBridge = useFakeBridge();
let bridge: FakeBridge | null = null;

beforeEach(() => {
  vi.useFakeTimers();
  session.restaurantId = "r1";
  session.userId = "u1";
  localStorage.setItem("kuvari.active_auth_user_id", "u1");
  printer.check.mockResolvedValue(false);
  acceptAnswers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});

describe("polling and the new-order tone", () => {
  it("stays silent on the first load and rings once for new pending orders of a later poll", async () => {
    const first = [makeOrder("o1"), makeOrder("o2"), makeOrder("o3")];
    backend.listOrders.mockResolvedValueOnce(first);
    const { result } = mount();
    expect(result.current.isLoading).toBe(true);
    await flush();
    expect(result.current.isLoading).toBe(false);
    expect(result.current.pendingCount).toBe(3);
    expect(tone.play).not.toHaveBeenCalled();

    backend.listOrders.mockResolvedValueOnce([makeOrder("o5"), makeOrder("o4"), ...first]);
    await flush(30_000);
    expect(tone.play).toHaveBeenCalledTimes(1);
    expect(result.current.pendingCount).toBe(5);

    backend.listOrders.mockResolvedValueOnce([makeOrder("o5"), makeOrder("o4"), ...first]);
    await flush(30_000);
    expect(tone.play).toHaveBeenCalledTimes(1);
  });

  it("plays nothing while muted, and the choice is kept for the user", async () => {
    backend.listOrders.mockResolvedValueOnce([]);
    const { result } = mount();
    await flush();
    act(() => result.current.setAlertsMuted(true));
    expect(localStorage.getItem("kuvari.u.u1.orders_alert_muted")).toBe("1");
    backend.listOrders.mockResolvedValueOnce([makeOrder("o9")]);
    await flush(30_000);
    expect(tone.play).not.toHaveBeenCalled();
  });

  it("never rings for an order created at the counter", async () => {
    backend.listOrders.mockResolvedValue([]);
    const { result } = mount();
    await flush();
    const gate = deferred<Order[]>();
    backend.listOrders.mockReturnValueOnce(gate.promise);
    await flush(30_000); // a poll is in flight while the order is created
    backend.createOrder.mockResolvedValueOnce(makeOrder("c1"));
    await act(async () => {
      await result.current.createOrder({} as never, 0);
    });
    expect(result.current.orders.map((order) => order.id)).toEqual(["c1"]);
    gate.resolve([]); // started before the creation: does not list it yet
    await flush();
    backend.listOrders.mockResolvedValue([makeOrder("c1")]);
    await flush(30_000);
    expect(tone.play).not.toHaveBeenCalled();
  });

  it("shows the first load's failure with an empty list; later failures keep the last list", async () => {
    backend.listOrders.mockRejectedValueOnce(new Error("Servidor fora do ar"));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { result } = mount();
    await flush();
    expect(result.current.errorMessage).toBe("Servidor fora do ar");
    expect(result.current.isLoading).toBe(false);

    backend.listOrders.mockResolvedValueOnce([makeOrder("o1")]);
    await flush(30_000);
    expect(result.current.errorMessage).toBeNull();
    backend.listOrders.mockRejectedValueOnce(new Error("de novo"));
    await flush(30_000);
    expect(result.current.errorMessage).toBeNull();
    expect(result.current.orders).toHaveLength(1);
    warn.mockRestore();
  });

  it("reload() waits for the load in flight, drops its answer and loads again", async () => {
    backend.listOrders.mockResolvedValueOnce([makeOrder("o1")]);
    const { result } = mount();
    await flush();
    const gate = deferred<Order[]>();
    backend.listOrders.mockReturnValueOnce(gate.promise);
    await flush(30_000); // a background poll is in flight
    act(() => result.current.reload());
    expect(result.current.isLoading).toBe(true);
    await flush();
    expect(backend.listOrders).toHaveBeenCalledTimes(2);

    backend.listOrders.mockResolvedValueOnce([makeOrder("o1"), makeOrder("o2")]);
    gate.resolve([makeOrder("o1"), makeOrder("stale")]);
    await flush();
    expect(backend.listOrders).toHaveBeenCalledTimes(3);
    expect(result.current.isLoading).toBe(false);
    expect(result.current.orders.map((order) => order.id)).toEqual(["o1", "o2"]);
    // The reload is a first load again: no tone, nothing highlighted.
    expect(tone.play).not.toHaveBeenCalled();
    expect(result.current.newOrderIds.size).toBe(0);
  });

  it("highlights the pending orders a poll brought, for a while", async () => {
    backend.listOrders.mockResolvedValueOnce([makeOrder("o1")]);
    const { result } = mount();
    await flush();
    expect(result.current.newOrderIds.size).toBe(0);
    backend.listOrders.mockResolvedValue([makeOrder("o2"), makeOrder("o3", "preparing"), makeOrder("o1")]);
    await flush(30_000);
    expect([...result.current.newOrderIds]).toEqual(["o2"]);
    await flush(NEW_ORDER_HIGHLIGHT_MS - 30_000);
    expect([...result.current.newOrderIds]).toEqual(["o2"]);
    await flush(30_000);
    expect(result.current.newOrderIds.size).toBe(0);
  });

  it("drops answers for a restaurant that is no longer active", async () => {
    const gate = deferred<Order[]>();
    backend.listOrders.mockReturnValueOnce(gate.promise);
    const { result, rerender } = mount();
    await flush();
    session.restaurantId = "r2";
    backend.listOrders.mockResolvedValueOnce([makeOrder("r2-1", "preparing")]);
    rerender();
    await flush();
    gate.resolve([makeOrder("r1-1"), makeOrder("r1-2")]);
    await flush();
    expect(result.current.orders.map((order) => order.id)).toEqual(["r2-1"]);
    expect(backend.listOrders).toHaveBeenLastCalledWith("r2", expect.anything());

    // An acceptance answer arriving after the switch changes nothing either.
    session.restaurantId = "r1";
    backend.listOrders.mockResolvedValueOnce([makeOrder("p1")]);
    rerender();
    await flush();
    const post = deferred<Order>();
    backend.updateOrderStatus.mockReturnValueOnce(post.promise);
    let advancing!: Promise<unknown>;
    act(() => {
      advancing = result.current.advanceStatus("p1");
    });
    await flush();
    session.restaurantId = "r2";
    backend.listOrders.mockResolvedValueOnce([makeOrder("r2-1", "preparing")]);
    rerender();
    await flush();
    post.resolve(makeOrder("p1", "preparing"));
    await act(async () => {
      await advancing;
    });
    expect(result.current.orders.map((order) => order.id)).toEqual(["r2-1"]);
    expect(result.current.unprintedOrderIds.size).toBe(0);
  });
});

describe("automatic acceptance", () => {
  beforeEach(() => {
    bridge = fakeBridge.install();
    localStorage.setItem("kuvari.u.u1.orders_auto_accept", "1");
  });

  it("with a ready printer queues the order and leaves it pending until its ticket printed", async () => {
    printer.check.mockResolvedValue(true);
    backend.listOrders.mockResolvedValueOnce([makeOrder("o1")]);
    const { result } = mount();
    await flush();
    expect(result.current.autoAcceptOrders).toBe(true);
    expect(result.current.printQueue.map((order) => order.id)).toEqual(["o1"]);
    expect(result.current.orders[0].status).toBe("pending");
    expect(backend.updateOrderStatus).not.toHaveBeenCalled();

    await act(async () => {
      await result.current.completeAcceptPrint("o1");
    });
    expect(backend.updateOrderStatus).toHaveBeenCalledWith("r1", "o1", "preparing");
    expect(result.current.orders[0].status).toBe("preparing");
    expect(result.current.printQueue).toEqual([]);
    expect(readPrintStatus("r1")).toEqual({ o1: true });
    expect(result.current.isOrderUnprinted("o1")).toBe(false);
  });

  it("queues a counter order for its ticket when created, first on the list and still pending", async () => {
    printer.check.mockResolvedValue(true);
    backend.listOrders.mockResolvedValue([makeOrder("o1", "delivered")]);
    const { result } = mount();
    await flush();
    backend.createOrder.mockResolvedValueOnce(makeOrder("c1"));
    let answer: CounterLaunch | undefined;
    await act(async () => {
      answer = await result.current.createOrder({} as never, 0);
    });
    expect(answer).toMatchObject({ order: { id: "c1" }, alreadyLaunched: false, acceptFailure: null });
    expect(result.current.orders.map((order) => order.id)).toEqual(["c1", "o1"]);
    expect(result.current.printQueue.map((order) => order.id)).toEqual(["c1"]);
    expect(backend.updateOrderStatus).not.toHaveBeenCalled();
    await flush(30_000); // listed by the next poll: queued once, no tone
    expect(result.current.printQueue.map((order) => order.id)).toEqual(["c1"]);
    expect(tone.play).not.toHaveBeenCalled();
  });

  it("reports a failed move to preparation apart from the creation, which succeeded", async () => {
    backend.listOrders.mockResolvedValue([]);
    const { result } = mount();
    await flush();
    backend.createOrder.mockResolvedValueOnce(makeOrder("c1"));
    backend.updateOrderStatus.mockRejectedValueOnce(new Error("Transição inválida."));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    let answer: CounterLaunch | undefined;
    await act(async () => {
      answer = await result.current.createOrder({} as never, 0);
    });
    expect(answer).toMatchObject({ order: { id: "c1" }, acceptFailure: "Transição inválida." });
    expect(result.current.orders.map((order) => order.id)).toEqual(["c1"]);
    expect(backend.createOrder).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });

  it("finds on the list an order whose create answer was lost, and does not send it again", async () => {
    printer.check.mockResolvedValue(true);
    backend.listOrders.mockResolvedValue([makeOrder("o1", "delivered")]);
    const { result } = mount();
    await flush();
    const made = makeOrder("c5", "pending", { releasedAt: new Date().toISOString(), customer: "Ana" });
    backend.createOrder.mockRejectedValueOnce(new ApiError(TIMED_OUT_MESSAGE, null));
    backend.listOrders.mockResolvedValueOnce([made, makeOrder("o1", "delivered")]);
    const input = {
      customerName: "Ana",
      customerPhone: made.customerPhone,
      customerAddress: "",
      paymentMethodCode: "PIX",
      items: [{ dishId: "d1", quantity: 2, note: "", choiceOptionIds: [], addons: [] }],
    };
    let answer: CounterLaunch | undefined;
    await act(async () => {
      answer = await result.current.createOrder(input, 4500);
    });
    expect(answer).toMatchObject({ order: { id: "c5" }, alreadyLaunched: true, acceptFailure: null });
    expect(backend.createOrder).toHaveBeenCalledTimes(1);
    expect(result.current.printQueue.map((order) => order.id)).toEqual(["c5"]);
  });

  it("without a ready printer moves the order to preparation and marks it not printed", async () => {
    backend.listOrders.mockResolvedValueOnce([makeOrder("o1"), makeOrder("o2", "delivered")]);
    const { result } = mount();
    await flush();
    expect(backend.updateOrderStatus).toHaveBeenCalledTimes(1);
    expect(result.current.orders[0].status).toBe("preparing");
    expect(result.current.printQueue).toEqual([]);
    expect(result.current.isOrderUnprinted("o1")).toBe(true);
  });

  it("leaves a dismissed order alone until 'Preparar' queues it again", async () => {
    printer.check.mockResolvedValue(true);
    backend.listOrders.mockResolvedValue([makeOrder("o1")]);
    const { result } = mount();
    await flush();
    act(() => {
      result.current.markOrderUnprinted("o1");
      result.current.dismissPrintQueueOrder("o1");
    });
    expect(result.current.printQueue).toEqual([]);
    await flush(30_000);
    expect(result.current.printQueue).toEqual([]);
    expect(result.current.orders[0].status).toBe("pending");
    expect(result.current.isOrderUnprinted("o1")).toBe(true);

    await act(async () => {
      await result.current.advanceStatus("o1");
    });
    expect(result.current.printQueue.map((order) => order.id)).toEqual(["o1"]);
    expect(backend.updateOrderStatus).not.toHaveBeenCalled();
  });

  it("after a restart leaves alone a pending order whose print was abandoned, and counts only the others", async () => {
    printer.check.mockResolvedValue(true);
    writePrintStatus("r1", { o1: false });
    localStorage.setItem("kuvari.u.u1.orders_auto_accept", "0");
    backend.listOrders.mockResolvedValue([makeOrder("o1"), makeOrder("o2"), makeOrder("o3", "preparing")]);
    const { result } = mount();
    await flush();
    expect(result.current.countAutoAcceptBacklog()).toBe(1);
    act(() => result.current.setAutoAcceptOrders(true));
    await flush();
    expect(result.current.printQueue.map((order) => order.id)).toEqual(["o2"]);
    expect(result.current.countAutoAcceptBacklog()).toBe(0);
    expect(result.current.isOrderUnprinted("o1")).toBe(true);
  });

  it("is off without the native bridge whatever is stored", async () => {
    bridge?.remove();
    backend.listOrders.mockResolvedValueOnce([makeOrder("o1")]);
    const { result } = mount();
    await flush();
    expect(result.current.autoAcceptOrders).toBe(false);
    act(() => result.current.setAutoAcceptOrders(true));
    expect(result.current.autoAcceptOrders).toBe(false);
    expect(backend.updateOrderStatus).not.toHaveBeenCalled();
  });
});

describe("status changes", () => {
  it("advances along the statuses and sends the rider when given; a delivered order makes no request", async () => {
    backend.listOrders.mockResolvedValueOnce([
      makeOrder("o1", "preparing"),
      makeOrder("o2", "delivering"),
      makeOrder("o3", "delivered"),
    ]);
    const { result } = mount();
    await flush();
    await act(async () => {
      await result.current.advanceStatus("o1", "rider-7");
      await result.current.advanceStatus("o2");
    });
    expect(backend.updateOrderStatus.mock.calls).toEqual([
      ["r1", "o1", "delivering", "rider-7"],
      ["r1", "o2", "delivered", null],
    ]);
    let unchanged: Order | null = null;
    await act(async () => {
      unchanged = await result.current.advanceStatus("o3");
    });
    expect(unchanged).toMatchObject({ id: "o3", status: "delivered" });
    expect(backend.updateOrderStatus).toHaveBeenCalledTimes(2);
    expect(result.current.orders.map((order) => order.status)).toEqual([
      "delivering",
      "delivered",
      "delivered",
    ]);
    expect(await result.current.advanceStatus("missing")).toBeNull();
  });

  it("fails without an active restaurant and keeps the list on a failed request", async () => {
    backend.listOrders.mockResolvedValueOnce([makeOrder("o1", "preparing")]);
    const { result, rerender } = mount();
    await flush();
    backend.updateOrderStatus.mockRejectedValueOnce(new Error("Transição inválida."));
    await expect(result.current.advanceStatus("o1")).rejects.toThrow("Transição inválida.");
    expect(result.current.orders[0].status).toBe("preparing");

    session.restaurantId = null;
    rerender();
    await flush();
    expect(result.current.orders).toEqual([]);
    await expect(result.current.advanceStatus("o1")).rejects.toThrow("Restaurante não selecionado.");
    await expect(result.current.cancelOrder("o1", "1", "other", "x")).rejects.toThrow(
      "Restaurante não selecionado.",
    );
  });
});

describe("print status pruning", () => {
  it("prunes entries of orders that left the list, keeps those never listed, and reloads the marks", async () => {
    writePrintStatus("r1", { gone: false, o1: false, never: false });
    backend.listOrders.mockResolvedValueOnce([makeOrder("o1", "preparing"), makeOrder("o2", "preparing")]);
    const { result } = mount();
    await flush();
    // First fetch: nothing known before, so every entry not kept goes.
    expect(readPrintStatus("r1")).toEqual({ o1: false });
    expect([...result.current.unprintedOrderIds]).toEqual(["o1"]);

    writePrintStatus("r1", { o1: false, o2: false, later: false });
    backend.listOrders.mockResolvedValueOnce([makeOrder("o2", "preparing")]);
    await flush(30_000);
    expect(readPrintStatus("r1")).toEqual({ o2: false, later: false });
    expect(result.current.isOrderUnprinted("o1")).toBe(false);
    expect(result.current.isOrderUnprinted("o2")).toBe(true);
  });
});

it("fails outside its provider", () => {
  const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
  expect(() => renderHook(() => useOrders())).toThrow("useOrders must be used within OrdersProvider");
  error.mockRestore();
});
