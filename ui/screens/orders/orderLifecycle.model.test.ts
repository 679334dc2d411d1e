// Random evenings on the board against a small world (backend, printer, stored marks, the print
// dialog, the operator), with the promises the lifecycle makes checked after every step.

import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { Order } from "../../api/types";
import { initialState, isQueued, step, type LifecycleEvent, type LifecycleState } from "./orderLifecycle";
import { makeOrder } from "./testing/orders";

type Command =
  | { k: "newOrder" }
  | { k: "counterOrder" }
  | { k: "gone"; pick: number }
  | { k: "poll"; shuffle: number; dup: boolean }
  | { k: "printer"; ready: boolean }
  | { k: "answerCheck"; fail: boolean }
  | { k: "answerAccept"; pick: number; ok: boolean }
  | { k: "dialogPrint"; ok: boolean }
  | { k: "dialogClose" }
  | { k: "prepare"; pick: number }
  | { k: "manualPrint"; pick: number }
  | { k: "autoAccept"; on: boolean }
  | { k: "signOut" }
  | { k: "signIn" }
  | { k: "restart"; reachedServer: boolean };

const command: fc.Arbitrary<Command> = fc.oneof(
  { arbitrary: fc.constant({ k: "newOrder" } as const), weight: 4 },
  fc.constant({ k: "counterOrder" } as const),
  fc.record({ k: fc.constant("gone" as const), pick: fc.nat() }),
  {
    arbitrary: fc.record({ k: fc.constant("poll" as const), shuffle: fc.nat(), dup: fc.boolean() }),
    weight: 4,
  },
  { arbitrary: fc.record({ k: fc.constant("printer" as const), ready: fc.boolean() }), weight: 2 },
  { arbitrary: fc.record({ k: fc.constant("answerCheck" as const), fail: fc.boolean() }), weight: 3 },
  {
    arbitrary: fc.record({ k: fc.constant("answerAccept" as const), pick: fc.nat(), ok: fc.boolean() }),
    weight: 4,
  },
  { arbitrary: fc.record({ k: fc.constant("dialogPrint" as const), ok: fc.boolean() }), weight: 4 },
  fc.constant({ k: "dialogClose" } as const),
  fc.record({ k: fc.constant("prepare" as const), pick: fc.nat() }),
  fc.record({ k: fc.constant("manualPrint" as const), pick: fc.nat() }),
  { arbitrary: fc.record({ k: fc.constant("autoAccept" as const), on: fc.boolean() }), weight: 2 },
  fc.constant({ k: "signOut" } as const),
  fc.constant({ k: "signIn" } as const),
  fc.record({ k: fc.constant("restart" as const), reachedServer: fc.boolean() }),
);

interface InFlight {
  id: string;
  printed: boolean;
  previous?: boolean | null;
  epoch: number;
}

/** The world around one board, with what actually happened on paper and on the server. */
class World {
  state: LifecycleState = initialState();
  backend = new Map<string, Order>();
  storage: Record<string, boolean> = {};
  printerReady = false;
  autoAccept = false;
  checkOutstanding = false;
  accepts: InFlight[] = [];
  prints = new Map<string, number>();
  /** "Preparar" on an order allows one more ticket of it. */
  reprintAllowed = new Set<string>();
  /** Orders our own requests moved to "Em preparo". */
  moved = new Set<string>();
  /** The head whose print dialog is open, and whether it already printed by itself. */
  opening: { id: string; autoTried: boolean } | null = null;
  token = 1;
  seq = 1;

  constructor() {
    this.dispatch({ type: "restarted", restaurantId: "r1" });
  }

  dispatch(event: LifecycleEvent) {
    const { state, effects } = step(this.state, event);
    this.state = state;
    for (const effect of effects) {
      switch (effect.type) {
        case "checkPrinter":
          this.checkOutstanding = true;
          break;
        case "accept":
          if (effect.printed) {
            if ((this.prints.get(effect.id) ?? 0) === 0)
              throw new Error(`${effect.id} moved as printed without a ticket`);
          } else if (state.printerReady === true) {
            throw new Error(`${effect.id} moved without its ticket while a printer is ready`);
          }
          this.accepts.push({ ...effect, epoch: state.epoch });
          break;
        case "mark":
          if (effect.printed === null) delete this.storage[effect.id];
          else this.storage[effect.id] = effect.printed;
          break;
        case "storeMarks":
          this.storage = { ...effect.marks };
          break;
        default:
          break;
      }
    }
    if (this.opening?.id !== state.head?.id)
      this.opening = state.head ? { id: state.head.id, autoTried: false } : null;
  }

  private paper(id: string, asked: boolean) {
    const before = this.prints.get(id) ?? 0;
    if (!asked && before > 0) {
      if (!this.reprintAllowed.has(id)) throw new Error(`${id} printed twice without the operator asking`);
      this.reprintAllowed.delete(id);
    }
    this.prints.set(id, before + 1);
  }

  private pickOrder(pick: number, pending: boolean, except?: string): Order | undefined {
    const candidates = this.state.orders.filter(
      (order) => (!pending || order.status === "pending") && order.id !== except,
    );
    return candidates.length > 0 ? candidates[pick % candidates.length] : undefined;
  }

  /** A silent dialog is the automatic print; a shown one is the operator's. */
  private get silent() {
    return this.autoAccept && this.state.head !== null && !this.state.head.interactive;
  }

  run(c: Command) {
    const s = this.state;
    switch (c.k) {
      case "newOrder": {
        const order = makeOrder(`n${this.seq++}`);
        this.backend.set(order.id, order);
        return;
      }
      case "counterOrder": {
        if (s.restaurantId === null) return;
        const order = makeOrder(`c${this.seq++}`);
        this.backend.set(order.id, order);
        return this.dispatch({ type: "created", order, token: this.token++ });
      }
      case "gone": {
        const ids = [...this.backend.keys()];
        if (ids.length > 0) this.backend.delete(ids[c.pick % ids.length]);
        return;
      }
      case "poll": {
        if (s.restaurantId === null) return;
        const list = [...this.backend.values()];
        const turn = list.length > 0 ? c.shuffle % list.length : 0;
        const arranged = [...list.slice(turn), ...list.slice(0, turn)];
        if (c.dup && arranged.length > 0) arranged.push(arranged[0]);
        return this.dispatch({
          type: "listFetched",
          list: arranged,
          generation: s.generation,
          stored: { ...this.storage },
        });
      }
      case "printer":
        this.printerReady = c.ready;
        return this.dispatch({ type: "printerChecked", ready: c.ready, epoch: s.epoch });
      case "answerCheck":
        if (!this.checkOutstanding) return;
        this.checkOutstanding = false;
        this.dispatch(
          c.fail
            ? { type: "printerCheckFailed", error: new Error("bridge"), epoch: s.epoch }
            : { type: "printerChecked", ready: this.printerReady, epoch: s.epoch },
        );
        // The store asks again for acceptances that came in while the check ran.
        if ([...this.state.phases.values()].includes("checking")) this.checkOutstanding = true;
        return;
      case "answerAccept": {
        if (this.accepts.length === 0) return;
        const [request] = this.accepts.splice(c.pick % this.accepts.length, 1);
        const order = this.backend.get(request.id);
        if (c.ok && order?.status === "pending") {
          const moved = { ...order, status: "preparing" as const };
          this.backend.set(order.id, moved);
          this.moved.add(order.id);
          return this.dispatch({
            type: "accepted",
            order: moved,
            printed: request.printed,
            epoch: request.epoch,
          });
        }
        const error = new Error("Pedido não pode ser aceito.");
        return this.dispatch({
          type: "acceptFailed",
          id: request.id,
          error,
          previous: request.previous,
          epoch: request.epoch,
        });
      }
      case "dialogPrint": {
        const head = s.head;
        if (!head || !this.opening || s.phases.get(head.id) === "completing") return;
        const automatic = !this.opening.autoTried;
        // A silent dialog prints once by itself; after that only a shown dialog prints, on a click.
        if (!automatic && this.silent) return;
        this.opening.autoTried = true;
        if (!this.printerReady) return this.dispatch({ type: "printNeedsOperator", id: head.id });
        if (!c.ok) {
          if (this.silent) this.dispatch({ type: "printNeedsOperator", id: head.id });
          return;
        }
        this.paper(head.id, !automatic);
        return this.dispatch({ type: "printSucceeded", id: head.id, token: this.token++ });
      }
      case "dialogClose":
        if (s.head && !this.silent) this.dispatch({ type: "dialogClosed", id: s.head.id });
        return;
      case "prepare": {
        const order = this.pickOrder(c.pick, true);
        if (!order) return;
        this.reprintAllowed.add(order.id);
        return this.dispatch({ type: "acceptRequested", id: order.id, token: this.token++ });
      }
      case "manualPrint": {
        // The head's dialog is modal, or printing by itself at once: its details are out of reach.
        const order = this.pickOrder(c.pick, false, s.head?.id);
        if (!order) return;
        this.paper(order.id, true);
        return this.dispatch({ type: "marked", id: order.id, printed: true });
      }
      case "autoAccept":
        this.autoAccept = c.on;
        return this.dispatch({ type: "switchesSet", autoAccept: c.on, muted: false });
      case "signOut":
        return this.dispatch({ type: "restarted", restaurantId: null });
      case "signIn":
        if (s.restaurantId === null) this.dispatch({ type: "restarted", restaurantId: "r1" });
        return;
      case "restart":
        // The app closes: requests on their way may or may not have reached the server.
        for (const request of this.accepts) {
          const order = this.backend.get(request.id);
          if (c.reachedServer && order?.status === "pending") {
            this.backend.set(order.id, { ...order, status: "preparing" });
            this.moved.add(order.id);
          }
        }
        this.accepts = [];
        this.checkOutstanding = false;
        this.state = initialState();
        this.dispatch({ type: "restarted", restaurantId: "r1" });
        this.dispatch({ type: "switchesSet", autoAccept: this.autoAccept, muted: false });
        return;
    }
  }

  /** Lets every request answer, every silent print run and the next polls come, until nothing moves. */
  settle() {
    this.run({ k: "signIn" });
    for (let round = 0; round < 50; round++) {
      this.run({ k: "printer", ready: this.printerReady });
      for (let move = 0; move < 200 && !this.atRest(); move++) {
        if (this.checkOutstanding) this.run({ k: "answerCheck", fail: false });
        else if (this.accepts.length > 0) this.run({ k: "answerAccept", pick: 0, ok: true });
        else this.run({ k: "dialogPrint", ok: true });
      }
      this.run({ k: "poll", shuffle: round, dup: false });
      if (this.atRest()) return;
    }
    throw new Error("the board never came to rest");
  }

  atRest() {
    return !this.checkOutstanding && this.accepts.length === 0 && !this.silent;
  }

  /** At rest, every pending order is taken care of, or the board shows why not. */
  checkAtRest() {
    const s = this.state;
    // Automatic acceptance sees nothing before the first readiness answer.
    if (!this.autoAccept || s.restaurantId === null || s.printerReady === null) return;
    for (const order of s.orders) {
      if (order.status !== "pending") continue;
      // The operator closed its print and then printed it by hand: it waits for "Preparar".
      const leftByOperator = s.phases.get(order.id) === "dismissed" && s.marks[order.id] === true;
      const visible = isQueued(s, order.id) || s.printerReady === false || leftByOperator;
      if (!visible && s.marks[order.id] !== false)
        throw new Error(`${order.id} stays pending with nothing on screen saying why`);
    }
    for (const id of this.moved) {
      const order = this.backend.get(id);
      if (order && (this.prints.get(id) ?? 0) === 0 && this.storage[id] !== false)
        throw new Error(`${id} went to "Em preparo" without a ticket and without the not-printed mark`);
    }
  }
}

describe("order lifecycle against random evenings", () => {
  it("keeps its promises after every step and at rest", () => {
    fc.assert(
      fc.property(fc.array(command, { maxLength: 80, size: "max" }), (commands) => {
        const world = new World();
        for (const c of commands) {
          world.run(c);
          // A failed request is retried with the next list: rest is judged right after a poll.
          if (c.k === "poll" && world.atRest()) world.checkAtRest();
        }
        world.settle();
        world.checkAtRest();
      }),
      { numRuns: 5000 },
    );
  });

  it("finds a planted fault: a board that forgets the not-printed marks would print twice", () => {
    // Guards the model itself: the same world must catch a lifecycle that ignores stored marks.
    const world = new World();
    const run = (c: Command) => world.run(c);
    run({ k: "autoAccept", on: true });
    run({ k: "printer", ready: true });
    run({ k: "newOrder" });
    run({ k: "poll", shuffle: 0, dup: false });
    run({ k: "dialogPrint", ok: true });
    run({ k: "answerAccept", pick: 0, ok: false });
    world.storage = {};
    expect(() => {
      run({ k: "restart", reachedServer: false });
      world.settle();
    }).toThrow("printed twice");
  });
});
