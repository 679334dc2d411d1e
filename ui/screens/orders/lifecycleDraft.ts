// The rules one step of the order lifecycle applies: acceptance, the queue and its head, automatic
// acceptance and what a fetched list changes. Used by `step` in orderLifecycle.ts only.

import type { Order } from "../../api/types";
import { prunedMarks } from "../../printing/printStatus";
import type { Effect, LifecycleState, Outcome, Phase, PrintMarks } from "./lifecycleTypes";

/** In the queue: waiting, printing or moving after its ticket. */
const IN_QUEUE: ReadonlySet<Phase | undefined> = new Set(["queued", "printing", "completing"]);
/** Phases automatic acceptance skips. */
const DECIDED: ReadonlySet<Phase | undefined> = new Set([...IN_QUEUE, "checking", "accepting", "dismissed"]);

export const isQueued = (state: LifecycleState, id: string) => IN_QUEUE.has(state.phases.get(id));

/**
 * Pending orders automatic acceptance may still take: none in the queue, dismissed or on their way,
 * and none marked not printed (an abandoned print stays abandoned after a restart too).
 */
export function undecidedPending(state: LifecycleState): Order[] {
  return state.orders.filter(
    (order) =>
      order.status === "pending" &&
      !DECIDED.has(state.phases.get(order.id)) &&
      state.marks[order.id] !== false,
  );
}

export function replaceIn(list: readonly Order[], answer: Order): readonly Order[] {
  const index = list.findIndex((order) => order.id === answer.id);
  if (index < 0) return list;
  const next = list.slice();
  next[index] = answer;
  return next;
}

/** One step: a draft of the state plus the effects gathered on the way. */
export class Draft {
  effects: Effect[] = [];
  constructor(public s: LifecycleState) {}

  /** A patch that changes nothing keeps the state object, so a poll that changed nothing renders nothing. */
  set(patch: Partial<LifecycleState>) {
    const s = this.s as unknown as Record<string, unknown>;
    if (Object.entries(patch).every(([key, value]) => Object.is(s[key], value))) return;
    this.s = { ...this.s, ...patch };
  }
  emit(effect: Effect) {
    this.effects.push(effect);
  }
  phase(id: string, phase: Phase | null) {
    const phases = new Map(this.s.phases);
    if (phase === null) phases.delete(id);
    else phases.set(id, phase);
    this.set({ phases });
  }
  find(id: string): Order | undefined {
    return this.s.orders.find((order) => order.id === id);
  }
  mark(id: string, printed: boolean | null) {
    if (this.s.restaurantId === null) return;
    const marks = { ...this.s.marks };
    if (printed === null) delete marks[id];
    else marks[id] = printed;
    this.set({ marks });
    this.emit({ type: "mark", id, printed });
  }

  /** Moves an order without its ticket, marked not printed first so that a restart cannot hide it. */
  moveUnprinted(id: string) {
    const previous = this.s.marks[id] ?? null;
    this.phase(id, "accepting");
    this.mark(id, false);
    this.emit({ type: "accept", id, printed: false, previous });
  }
  wait(id: string, token: number | null) {
    if (token === null) return;
    const waiting = new Map(this.s.waiting);
    waiting.set(id, [...(waiting.get(id) ?? []), token]);
    this.set({ waiting });
  }
  settle(id: string, outcome: Outcome) {
    const tokens = this.s.waiting.get(id);
    if (!tokens) return;
    const waiting = new Map(this.s.waiting);
    waiting.delete(id);
    this.set({ waiting });
    for (const token of tokens) this.emit({ type: "settle", token, outcome });
  }
  answer(token: number | null, outcome: Outcome) {
    if (token !== null) this.emit({ type: "settle", token, outcome });
  }

  /** The head of the queue gets a fresh dialog, and the printer is looked at again for it. */
  syncHead() {
    const first = this.s.queue[0];
    if (!first) {
      if (this.s.head) this.set({ head: null });
      return;
    }
    if (this.s.head?.id === first.id) return;
    this.set({ head: { id: first.id, interactive: false, printed: false, markedUnprinted: false } });
    if (this.s.phases.get(first.id) === "queued") this.phase(first.id, "printing");
    this.emit({ type: "checkPrinter" });
  }

  enqueue(order: Order) {
    if (isQueued(this.s, order.id)) return;
    this.set({ queue: [...this.s.queue, order] });
    this.phase(order.id, "queued");
    this.syncHead();
  }

  leaveQueue(id: string) {
    if (this.s.queue.some((order) => order.id === id))
      this.set({ queue: this.s.queue.filter((order) => order.id !== id) });
    this.syncHead();
  }

  /** Its ticket printed already (by hand, or before a restart): it moves without a second one. */
  movePrinted(id: string, token: number | null) {
    this.phase(id, "accepting");
    this.wait(id, token);
    this.emit({ type: "accept", id, printed: true });
  }

  /** Acceptance of one pending order: queue it for its ticket, or move it when no printer is ready. */
  accept(id: string, token: number | null) {
    const order = this.find(id);
    if (!order || order.status !== "pending") return this.answer(token, { order: null });
    const phase = this.s.phases.get(id);
    if (phase === "checking" || phase === "accepting") return this.answer(token, { order: null });
    if (IN_QUEUE.has(phase)) return this.answer(token, { order });
    if (this.s.marks[id] === true) return this.movePrinted(id, token);
    if (this.s.printerReady === true) {
      this.enqueue(order);
      return this.answer(token, { order });
    }
    const checkRunning = [...this.s.phases.values()].includes("checking");
    this.phase(id, "checking");
    this.wait(id, token);
    if (!checkRunning) this.emit({ type: "checkPrinter" });
  }

  sweep() {
    const s = this.s;
    if (!s.autoAccept || s.restaurantId === null || s.printerReady === null) return;
    for (const order of undecidedPending(s)) this.accept(order.id, null);
  }

  dismiss(id: string | null) {
    const head = this.s.queue[0];
    if (!head || (id !== null && head.id !== id)) return;
    const current = this.find(head.id) ?? head;
    this.phase(head.id, current.status === "pending" ? "dismissed" : null);
    this.set({ queue: this.s.queue.slice(1) });
    this.syncHead();
  }
}

const sameItems = <T>(a: readonly T[], b: readonly T[]) =>
  a.length === b.length && a.every((item, index) => item === b[index]);
const sameSet = (a: ReadonlySet<string>, b: ReadonlySet<string>) =>
  a.size === b.size && [...a].every((id) => b.has(id));
const sameMarks = (a: PrintMarks, b: PrintMarks) => {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((id) => b[id] === a[id]);
};

/** A fetched list. What it leaves as it was keeps its object (see `Draft.set`). */
export function fetched(d: Draft, list: readonly Order[], first: boolean, stored: PrintMarks) {
  const s = d.s;
  const arrived = first
    ? []
    : list
        .filter((o) => o.status === "pending" && !s.known.has(o.id) && !s.created.has(o.id))
        .map((o) => o.id);
  if (arrived.length > 0 && !s.muted) d.emit({ type: "ring" });
  const ids = new Set(list.map((order) => order.id));
  // A counter order is forgotten once it has left the list; one not listed yet stays remembered
  // so that a poll which started before it was created cannot make it ring later.
  const created = new Set(s.created);
  const createdListed = new Set(s.createdListed);
  for (const id of s.created) {
    if (ids.has(id)) createdListed.add(id);
    else if (createdListed.has(id)) {
      created.delete(id);
      createdListed.delete(id);
    }
  }
  const queuedIds = [...s.phases].filter(([, phase]) => IN_QUEUE.has(phase)).map(([id]) => id);
  const keep = new Set([...ids, ...queuedIds, ...created]);
  // Marks of orders that left the list go; on the first list (nothing known before) every other one.
  const { map: marks, deleted } = prunedMarks(stored, keep, s.known);
  if (deleted) d.emit({ type: "storeMarks", marks });
  const byId = new Map(list.map((order) => [order.id, order]));
  const highlighted = new Set([...s.highlighted, ...arrived]);
  for (const id of arrived) d.emit({ type: "highlight", id });
  const queue = s.queue.map((order) => byId.get(order.id) ?? order);
  d.set({
    orders: sameItems(list, s.orders) ? s.orders : list,
    known: sameSet(ids, s.known) ? s.known : ids,
    created: sameSet(created, s.created) ? s.created : created,
    createdListed: sameSet(createdListed, s.createdListed) ? s.createdListed : createdListed,
    marks: sameMarks(marks, s.marks) ? s.marks : marks,
    highlighted: arrived.length > 0 ? highlighted : s.highlighted,
    queue: sameItems(queue, s.queue) ? s.queue : queue,
  });
}
