/*
 * The road of an order on the board, from the list to the kitchen ticket, as one pure step:
 * `step(state, event)` returns the next state and the effects to run. Nothing here waits, stores or
 * rings; `lifecycleStore.ts` runs the effects and feeds their answers back as events.
 *
 * An order's phase:
 *   (none)      pending, nobody decided on it yet
 *   checking    an acceptance waits for a fresh printer check
 *   accepting   moved to "Em preparo" over HTTP (no printer ready, or its ticket already printed)
 *   queued      waits in the print queue
 *   printing    head of the queue: its print dialog is open, shown or silent
 *   completing  its ticket printed; moving it to "Em preparo"
 *   accepted    moved by us
 *   dismissed   its print was abandoned; automatic acceptance leaves it alone
 * Beside the phase, the print marks (printed true / false) are the stored print status.
 *
 * Rules kept here:
 * - Automatic acceptance takes a pending order nobody decided on once the readiness is known; with a
 *   ready printer it queues the order, otherwise it moves it at once and marks it not printed.
 * - An order whose ticket printed (mark true) moves without a second ticket; one marked not printed
 *   is left alone by automatic acceptance.
 * - An order leaves the queue accepted, or dismissed (marked not printed unless its ticket printed).
 * - Answers of an earlier restart (another restaurant, a sign-out) are dropped through `epoch`.
 */

import { Draft, fetched, replaceIn } from "./lifecycleDraft";
import type { LifecycleEvent, LifecycleState, Step } from "./lifecycleTypes";
import { NO_FAILURES, noteFailure } from "./connectionNotice";

export type {
  Phase,
  PrintMarks,
  HeadState,
  LifecycleState,
  Outcome,
  LifecycleEvent,
  Effect,
  Step,
} from "./lifecycleTypes";

const NONE: ReadonlySet<string> = new Set();

export function initialState(restaurantId: string | null = null, epoch = 0): LifecycleState {
  return {
    epoch,
    restaurantId,
    generation: epoch,
    firstPending: true,
    loading: restaurantId !== null,
    loadError: null,
    failures: NO_FAILURES,
    orders: [],
    known: NONE,
    created: NONE,
    createdListed: NONE,
    highlighted: NONE,
    phases: new Map(),
    queue: [],
    head: null,
    marks: {},
    printerReady: null,
    autoAccept: false,
    muted: false,
    waiting: new Map(),
  };
}

export { isQueued, replaceIn, undecidedPending } from "./lifecycleDraft";

const stale = (s: LifecycleState, epoch: number) => epoch !== s.epoch;

export function step(state: LifecycleState, event: LifecycleEvent): Step {
  const d = new Draft(state);
  const s = state;
  switch (event.type) {
    case "restarted": {
      for (const [id] of s.waiting) d.settle(id, { order: null });
      const next = initialState(event.restaurantId, s.epoch + 1);
      d.set({ ...next, generation: s.generation + 1, autoAccept: s.autoAccept, muted: s.muted });
      return { state: d.s, effects: d.effects };
    }
    case "reloaded":
      d.set({
        known: NONE,
        generation: s.generation + 1,
        firstPending: true,
        loading: s.restaurantId !== null,
        loadError: null,
        failures: NO_FAILURES,
      });
      return { state: d.s, effects: d.effects };
    case "listFetched":
      if (s.restaurantId === null || event.generation !== s.generation) return { state, effects: [] };
      d.set({ failures: NO_FAILURES, firstPending: false, loading: false, loadError: null });
      fetched(d, event.list, s.firstPending, event.stored);
      break;
    case "listFailed":
      if (s.restaurantId === null || event.generation !== s.generation) return { state, effects: [] };
      if (!s.firstPending) {
        d.set({ failures: noteFailure(s.failures, event.cause, event.at) });
        return { state: d.s, effects: d.effects };
      }
      d.set({ firstPending: false, loading: false, loadError: event.message, orders: [] });
      break;
    case "switchesSet":
      d.set({ autoAccept: event.autoAccept, muted: event.muted });
      // A dialog in front of the operator stays there: turning automatic acceptance on must not
      // hide it (with its failure) behind a silent print that already gave up.
      if (event.autoAccept && !s.autoAccept && s.head) d.set({ head: { ...s.head, interactive: true } });
      if (event.autoAccept === s.autoAccept) return { state: d.s, effects: d.effects };
      break;
    case "printerChecked": {
      if (stale(s, event.epoch)) return { state, effects: [] };
      d.set({ printerReady: event.ready });
      for (const [id, phase] of s.phases) {
        if (phase !== "checking") continue;
        const order = d.find(id);
        if (!order) {
          d.phase(id, null);
          d.settle(id, { order: null });
        } else if (d.s.marks[id] === true) {
          d.movePrinted(id, null);
        } else if (event.ready) {
          d.enqueue(order);
          d.settle(id, { order });
        } else {
          d.moveUnprinted(id);
        }
      }
      if (event.ready === s.printerReady) return { state: d.s, effects: d.effects };
      break;
    }
    case "printerCheckFailed":
      if (stale(s, event.epoch)) return { state, effects: [] };
      for (const [id, phase] of s.phases) {
        if (phase !== "checking") continue;
        d.phase(id, null);
        d.settle(id, { error: event.error });
      }
      return { state: d.s, effects: d.effects };
    case "acceptRequested":
      // "Preparar" after a dismissal takes the order up again.
      if (s.phases.get(event.id) === "dismissed") d.phase(event.id, null);
      d.accept(event.id, event.token);
      break;
    case "accepted": {
      if (stale(s, event.epoch)) return { state, effects: [] };
      const { order } = event;
      const phase = s.phases.get(order.id);
      d.set({ orders: replaceIn(s.orders, order) });
      if (phase === "completing" && s.head?.id === order.id) d.set({ head: { ...s.head, printed: true } });
      d.phase(order.id, "accepted");
      d.leaveQueue(order.id);
      d.settle(order.id, { order });
      break;
    }
    case "acceptFailed": {
      if (stale(s, event.epoch)) return { state, effects: [] };
      if (s.phases.get(event.id) === "completing") {
        // The ticket printed but the order did not move: the dialog shows why and waits.
        d.phase(event.id, "printing");
        if (s.head?.id === event.id) d.set({ head: { ...s.head, interactive: true, markedUnprinted: true } });
        d.mark(event.id, false);
      } else if (s.phases.get(event.id) === "accepting") {
        d.phase(event.id, null);
        // Put the earlier mark back, unless the ticket was printed by hand meanwhile.
        if (event.previous !== undefined && s.marks[event.id] === false) d.mark(event.id, event.previous);
      }
      d.settle(event.id, { error: event.error });
      return { state: d.s, effects: d.effects };
    }
    case "printNeedsOperator": {
      const head = s.head;
      if (head?.id !== event.id) return { state, effects: [] };
      d.set({ head: { ...head, interactive: true, markedUnprinted: true } });
      if (!head.markedUnprinted) d.mark(event.id, false);
      break;
    }
    case "printSucceeded": {
      const order = s.queue.find((entry) => entry.id === event.id) ?? d.find(event.id);
      const head = s.head?.id === event.id ? s.head : null;
      if (!order || order.status !== "pending") {
        if (head) d.set({ head: { ...head, printed: true } });
        d.answer(event.token, { order: order ?? null });
        return { state: d.s, effects: d.effects };
      }
      if (s.restaurantId === null) {
        d.answer(event.token, { error: new Error(NO_RESTAURANT) });
        return { state, effects: d.effects };
      }
      // Recorded before the move, so that a restart in between never prints it again.
      d.mark(event.id, true);
      d.phase(event.id, "completing");
      d.wait(event.id, event.token);
      d.emit({ type: "accept", id: event.id, printed: true });
      return { state: d.s, effects: d.effects };
    }
    case "dialogClosed": {
      const head = s.head;
      if (head?.id !== event.id) return { state, effects: [] };
      if (!head.printed && !head.markedUnprinted) d.mark(event.id, false);
      d.dismiss(event.id);
      break;
    }
    case "dismissHead":
      d.dismiss(null);
      break;
    case "dismissOrder":
      d.dismiss(event.id);
      break;
    case "marked":
      d.mark(event.id, event.printed);
      // Printed by hand while waiting behind another ticket: it needs no second one.
      if (event.printed && s.phases.get(event.id) === "queued") {
        d.set({ queue: d.s.queue.filter((order) => order.id !== event.id) });
        d.movePrinted(event.id, null);
      }
      break;
    case "created": {
      const { order } = event;
      d.set({
        known: new Set([...s.known, order.id]),
        created: new Set([...s.created, order.id]),
        orders: [order, ...s.orders.filter((entry) => entry.id !== order.id)],
      });
      if (s.autoAccept && order.status === "pending") d.accept(order.id, event.token);
      else d.answer(event.token, { order });
      break;
    }
    case "replaced":
      if (stale(s, event.epoch)) return { state, effects: [] };
      d.set({ orders: replaceIn(s.orders, event.order) });
      break;
    case "highlightEnded": {
      if (stale(s, event.epoch) || !s.highlighted.has(event.id)) return { state, effects: [] };
      const highlighted = new Set(s.highlighted);
      highlighted.delete(event.id);
      d.set({ highlighted });
      return { state: d.s, effects: d.effects };
    }
  }
  d.sweep();
  return { state: d.s, effects: d.effects };
}

export const NO_RESTAURANT = "Restaurante não selecionado.";
