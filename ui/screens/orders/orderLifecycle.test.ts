import { describe, expect, it } from "vitest";
import type { Order } from "../../api/types";
import {
  initialState,
  step,
  undecidedPending,
  type Effect,
  type LifecycleEvent,
  type LifecycleState,
} from "./orderLifecycle";
import { makeOrder } from "./testing/orders";

const o1 = makeOrder("o1");
const o2 = makeOrder("o2");

/** The board of restaurant r1 after these events; epoch 1, list generation 1. */
function after(events: LifecycleEvent[], start: LifecycleState = initialState()): LifecycleState {
  let state = step(start, { type: "restarted", restaurantId: "r1" }).state;
  for (const event of events) state = step(state, event).state;
  return state;
}

const list = (orders: Order[], stored: Record<string, boolean> = {}, generation = 1): LifecycleEvent => ({
  type: "listFetched",
  list: orders,
  generation,
  stored,
});
const ready = (value: boolean): LifecycleEvent => ({ type: "printerChecked", ready: value, epoch: 1 });
const auto = (on: boolean): LifecycleEvent => ({ type: "switchesSet", autoAccept: on, muted: false });
const accepted = (order: Order, printed: boolean, epoch = 1): LifecycleEvent => ({
  type: "accepted",
  order,
  printed,
  epoch,
});

interface Row {
  name: string;
  given: LifecycleEvent[];
  when: LifecycleEvent;
  effects: Effect[];
  phases?: Record<string, string>;
  queue?: string[];
  marks?: Record<string, boolean>;
  head?: Partial<{ id: string; interactive: boolean; printed: boolean }> | null;
  orders?: Record<string, string>;
}

const rows: Row[] = [
  {
    name: "a later poll with a new pending order rings once and highlights it",
    given: [list([o1])],
    when: list([o2, o1]),
    effects: [{ type: "ring" }, { type: "highlight", id: "o2" }],
  },
  {
    name: "the first list rings for nothing",
    given: [],
    when: list([o1, o2]),
    effects: [],
  },
  {
    name: "a muted board highlights without ringing",
    given: [{ type: "switchesSet", autoAccept: false, muted: true }, list([])],
    when: list([o1]),
    effects: [{ type: "highlight", id: "o1" }],
  },
  {
    name: "a counter order listed later never rings",
    given: [list([]), { type: "created", order: o1, token: 7 }],
    when: list([o1]),
    effects: [],
  },
  {
    name: "the first list prunes every stored mark of an order it does not hold",
    given: [],
    when: list([o1], { o1: false, gone: true }),
    effects: [{ type: "storeMarks", marks: { o1: false } }],
    marks: { o1: false },
  },
  {
    name: "a later list keeps marks of orders it never listed",
    given: [list([o1, o2])],
    when: list([o2], { o1: false, o2: false, later: false }),
    effects: [{ type: "storeMarks", marks: { o2: false, later: false } }],
  },
  {
    name: "automatic acceptance waits until the readiness is known",
    given: [auto(true)],
    when: list([o1]),
    effects: [],
    phases: {},
  },
  {
    name: "with a ready printer automatic acceptance queues each pending order in list order",
    given: [auto(true), ready(true)],
    when: list([o1, makeOrder("o3", "preparing"), o2]),
    effects: [{ type: "checkPrinter" }],
    phases: { o1: "printing", o2: "queued" },
    queue: ["o1", "o2"],
    head: { id: "o1", interactive: false, printed: false },
  },
  {
    name: "without a ready printer automatic acceptance checks once for all of them",
    given: [auto(true), ready(false)],
    when: list([o1, o2]),
    effects: [{ type: "checkPrinter" }],
    phases: { o1: "checking", o2: "checking" },
  },
  {
    name: "a check that finds no printer moves each order, marked not printed before the move",
    given: [auto(true), ready(false), list([o1])],
    when: ready(false),
    effects: [
      { type: "mark", id: "o1", printed: false },
      { type: "accept", id: "o1", printed: false, previous: null },
    ],
    phases: { o1: "accepting" },
    marks: { o1: false },
  },
  {
    name: "a check that finds a printer queues the waiting orders",
    given: [auto(true), ready(false), list([o1])],
    when: ready(true),
    effects: [{ type: "checkPrinter" }],
    phases: { o1: "printing" },
    queue: ["o1"],
  },
  {
    name: "a failed move puts the earlier mark back and leaves the order for the next list",
    given: [auto(true), ready(false), list([o1]), ready(false)],
    when: { type: "acceptFailed", id: "o1", error: new Error("x"), previous: null, epoch: 1 },
    effects: [{ type: "mark", id: "o1", printed: null }],
    phases: {},
    marks: {},
  },
  {
    name: "the answer of a move replaces the order",
    given: [auto(true), ready(false), list([o1]), ready(false)],
    when: accepted(makeOrder("o1", "preparing"), false),
    effects: [],
    phases: { o1: "accepted" },
    marks: { o1: false },
    orders: { o1: "preparing" },
  },
  {
    name: "an answer from before a restart is dropped",
    given: [auto(true), ready(false), list([o1]), ready(false)],
    when: accepted(makeOrder("o1", "preparing"), false, 0),
    effects: [],
    orders: { o1: "pending" },
  },
  {
    name: "a printed ticket is recorded before the order moves",
    given: [auto(true), ready(true), list([o1])],
    when: { type: "printSucceeded", id: "o1", token: 3 },
    effects: [
      { type: "mark", id: "o1", printed: true },
      { type: "accept", id: "o1", printed: true },
    ],
    phases: { o1: "completing" },
  },
  {
    name: "the move after the ticket settles the print and frees the queue",
    given: [auto(true), ready(true), list([o1]), { type: "printSucceeded", id: "o1", token: 3 }],
    when: accepted(makeOrder("o1", "preparing"), true),
    effects: [{ type: "settle", token: 3, outcome: { order: makeOrder("o1", "preparing") } }],
    queue: [],
    head: null,
    marks: { o1: true },
  },
  {
    name: "a failed move after the ticket keeps the head, shown, and marked not printed",
    given: [auto(true), ready(true), list([o1]), { type: "printSucceeded", id: "o1", token: 3 }],
    when: { type: "acceptFailed", id: "o1", error: "Pedido já cancelado.", epoch: 1 },
    effects: [
      { type: "mark", id: "o1", printed: false },
      { type: "settle", token: 3, outcome: { error: "Pedido já cancelado." } },
    ],
    phases: { o1: "printing" },
    head: { id: "o1", interactive: true },
    marks: { o1: false },
  },
  {
    name: "a print that needs the operator marks the order not printed once",
    given: [auto(true), ready(true), list([o1]), { type: "printNeedsOperator", id: "o1" }],
    when: { type: "printNeedsOperator", id: "o1" },
    effects: [],
    head: { id: "o1", interactive: true },
    marks: { o1: false },
  },
  {
    name: "closing an unprinted head marks it and dismisses it; the next head opens",
    given: [auto(true), ready(true), list([o1, o2])],
    when: { type: "dialogClosed", id: "o1" },
    effects: [{ type: "mark", id: "o1", printed: false }, { type: "checkPrinter" }],
    phases: { o1: "dismissed", o2: "printing" },
    queue: ["o2"],
    head: { id: "o2", interactive: false },
  },
  {
    name: "a close from a dialog that already left the queue changes nothing",
    given: [auto(true), ready(true), list([o1, o2])],
    when: { type: "dialogClosed", id: "o2" },
    effects: [],
    queue: ["o1", "o2"],
  },
  {
    name: "'Preparar' takes a dismissed order up again",
    given: [
      ready(true),
      list([o1]),
      { type: "acceptRequested", id: "o1", token: 1 },
      { type: "dialogClosed", id: "o1" },
    ],
    when: { type: "acceptRequested", id: "o1", token: 2 },
    effects: [{ type: "checkPrinter" }, { type: "settle", token: 2, outcome: { order: o1 } }],
    phases: { o1: "printing" },
    marks: { o1: false },
  },
  {
    name: "automatic acceptance leaves alone an order stored as not printed (a restart)",
    given: [auto(true), ready(true)],
    when: list([o1, o2], { o1: false }),
    effects: [{ type: "checkPrinter" }],
    queue: ["o2"],
  },
  {
    name: "an order whose ticket printed before a restart moves without a second ticket",
    given: [auto(true), ready(true)],
    when: list([o1], { o1: true }),
    effects: [{ type: "accept", id: "o1", printed: true }],
    phases: { o1: "accepting" },
    queue: [],
  },
  {
    name: "a counter order with automatic acceptance is queued at once, first on the list",
    given: [auto(true), ready(true), list([makeOrder("o9", "delivered")])],
    when: { type: "created", order: o1, token: 4 },
    effects: [{ type: "checkPrinter" }, { type: "settle", token: 4, outcome: { order: o1 } }],
    queue: ["o1"],
    orders: { o1: "pending", o9: "delivered" },
  },
  {
    name: "a second acceptance of an order on its way answers null",
    given: [ready(false), list([o1]), { type: "acceptRequested", id: "o1", token: 1 }],
    when: { type: "acceptRequested", id: "o1", token: 2 },
    effects: [{ type: "settle", token: 2, outcome: { order: null } }],
    phases: { o1: "checking" },
  },
  {
    name: "a restart settles every waiting caller with null and forgets the queue",
    given: [ready(false), list([o1]), { type: "acceptRequested", id: "o1", token: 1 }],
    when: { type: "restarted", restaurantId: "r2" },
    effects: [{ type: "settle", token: 1, outcome: { order: null } }],
    phases: {},
    queue: [],
    orders: {},
  },
  // Found by the model test (orderLifecycle.model.test.ts), kept here as plain cases.
  {
    name: "an order printed by hand while its acceptance waits for the check moves without a second ticket",
    given: [
      auto(true),
      { type: "created", order: o1, token: 1 },
      { type: "marked", id: "o1", printed: true },
    ],
    when: ready(true),
    effects: [{ type: "accept", id: "o1", printed: true }],
    phases: { o1: "accepting" },
    queue: [],
  },
  {
    name: "an order printed by hand while it waits behind another ticket leaves the queue and moves",
    given: [auto(true), ready(true), list([o1, o2])],
    when: { type: "marked", id: "o2", printed: true },
    effects: [
      { type: "mark", id: "o2", printed: true },
      { type: "accept", id: "o2", printed: true },
    ],
    phases: { o1: "printing", o2: "accepting" },
    queue: ["o1"],
  },
  {
    name: "a failed move keeps a mark set by hand meanwhile (the next list moves it as printed)",
    given: [auto(true), ready(false), list([o1]), ready(false), { type: "marked", id: "o1", printed: true }],
    when: { type: "acceptFailed", id: "o1", error: new Error("x"), previous: null, epoch: 1 },
    effects: [],
    phases: {},
    marks: { o1: true },
  },
  {
    name: "turning automatic acceptance on keeps a shown dialog shown",
    given: [ready(true), list([o1]), { type: "acceptRequested", id: "o1", token: 1 }],
    when: auto(true),
    effects: [],
    head: { id: "o1", interactive: true },
  },
  {
    name: "the ticket printed, the move failed and the app restarted: not printed again, left alone",
    given: [
      auto(true),
      ready(true),
      list([o1]),
      { type: "printSucceeded", id: "o1", token: 1 },
      { type: "acceptFailed", id: "o1", error: new Error("x"), epoch: 1 },
      { type: "restarted", restaurantId: "r1" },
      { type: "printerChecked", ready: true, epoch: 2 },
    ],
    when: { type: "listFetched", list: [o1], generation: 2, stored: { o1: false } },
    effects: [],
    queue: [],
    marks: { o1: false },
  },
];

describe("order lifecycle transitions", () => {
  it.each(rows)("$name", (row) => {
    const before = after(row.given);
    const { state, effects } = step(before, row.when);
    expect(effects).toEqual(row.effects);
    if (row.phases) expect(Object.fromEntries(state.phases)).toEqual(row.phases);
    if (row.queue) expect(state.queue.map((order) => order.id)).toEqual(row.queue);
    if (row.marks) expect(state.marks).toEqual(row.marks);
    if (row.head === null) expect(state.head).toBeNull();
    else if (row.head) expect(state.head).toMatchObject(row.head);
    if (row.orders)
      expect(Object.fromEntries(state.orders.map((order) => [order.id, order.status]))).toEqual(row.orders);
  });

  it("counts the backlog without the queued, dismissed and not-printed orders", () => {
    const state = after([
      ready(true),
      list([o1, o2, makeOrder("o3"), makeOrder("o4", "preparing")], { o3: false }),
      { type: "acceptRequested", id: "o1", token: 1 },
    ]);
    expect(undecidedPending(state).map((order) => order.id)).toEqual(["o2"]);
  });

  it("keeps the state object when a poll changed nothing, and the unchanged parts when one order changed", () => {
    const o3 = makeOrder("o3", "preparing");
    const state = after([list([o1, o2, o3], { o3: false })]);
    expect(step(state, list([o1, o2, o3], { o3: false })).state).toBe(state);

    const moved = { ...o2, status: "preparing" as const };
    const next = step(state, list([o1, moved, o3], { o3: false })).state;
    expect(next).not.toBe(state);
    expect(next.orders).toEqual([o1, moved, o3]);
    expect(next.orders[0]).toBe(o1);
    expect(next.orders[2]).toBe(o3);
    // What the rows and the unprinted markers read stays as it was.
    expect(next.known).toBe(state.known);
    expect(next.marks).toBe(state.marks);
    expect(next.highlighted).toBe(state.highlighted);
  });

  it("drops a list of a load started before a reload", () => {
    const state = after([list([o1]), { type: "reloaded" }]);
    expect(step(state, list([o2])).state.orders).toEqual([o1]);
    expect(step(state, list([o2], {}, 2)).state.orders).toEqual([o2]);
  });
});
