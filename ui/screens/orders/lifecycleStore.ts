// Holds the board's order lifecycle and runs the effects of each step: the HTTP move to
// "Em preparo", the quick printer check, the print marks in local storage, the tone and the
// highlight timers. Their answers come back as events, tagged with the restart they belong to.

import type { Order } from "../../api/types";
import {
  initialState,
  step,
  type Effect,
  type LifecycleEvent,
  type LifecycleState,
  type PrintMarks,
} from "./orderLifecycle";

export interface LifecycleDeps {
  accept(restaurantId: string, id: string): Promise<Order>;
  /** Looks for a ready printer without asking the printer itself. */
  checkPrinter(): Promise<boolean>;
  readMarks(restaurantId: string): PrintMarks;
  writeMarks(restaurantId: string, marks: PrintMarks): void;
  /** Stores one print mark; null removes it. */
  mark(restaurantId: string, id: string, printed: boolean | null): void;
  ring(): void;
  highlightMs: number;
  /** Keeps the native reads of one print from being asked twice; returns the release. */
  holdReads?(): () => void;
}

interface Waiter {
  resolve(order: Order | null): void;
  reject(error: unknown): void;
}

export class OrderLifecycleStore {
  private state: LifecycleState;
  private readonly listeners = new Set<() => void>();
  private readonly waiters = new Map<number, Waiter>();
  private readonly timers = new Map<string, ReturnType<typeof setTimeout>>();
  private nextToken = 1;
  private checking = false;
  private held: { id: string; release: () => void } | null = null;

  constructor(
    private readonly deps: LifecycleDeps,
    restaurantId: string | null = null,
  ) {
    this.state = initialState(restaurantId);
  }

  readonly subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getState = () => this.state;

  dispatch(event: LifecycleEvent): void {
    if (event.type === "restarted") this.clearTimers();
    const { state, effects } = step(this.state, event);
    const changed = state !== this.state;
    this.state = state;
    this.holdReadsForHead();
    for (const effect of effects) this.run(effect);
    if (changed) for (const listener of this.listeners) listener();
  }

  /** Dispatches an event that carries a token and waits for the step that settles it. */
  request(build: (token: number) => LifecycleEvent): Promise<Order | null> {
    const token = this.nextToken++;
    const outcome = new Promise<Order | null>((resolve, reject) =>
      this.waiters.set(token, { resolve, reject }),
    );
    this.dispatch(build(token));
    return outcome;
  }

  /** What a load starting now belongs to. */
  loadTicket(): { restaurantId: string | null; generation: number } {
    return { restaurantId: this.state.restaurantId, generation: this.state.generation };
  }

  /** A fetched list, with the print marks as stored right now. */
  listFetched(list: readonly Order[], generation: number): void {
    const rid = this.state.restaurantId;
    if (rid === null || generation !== this.state.generation) return;
    this.dispatch({ type: "listFetched", list, generation, stored: this.deps.readMarks(rid) });
  }

  checkPrinter(): void {
    this.run({ type: "checkPrinter" });
  }

  private run(effect: Effect): void {
    const { epoch, restaurantId: rid } = this.state;
    switch (effect.type) {
      case "ring":
        this.deps.ring();
        return;
      case "highlight": {
        clearTimeout(this.timers.get(effect.id));
        const timer = setTimeout(() => {
          this.timers.delete(effect.id);
          this.dispatch({ type: "highlightEnded", id: effect.id, epoch });
        }, this.deps.highlightMs);
        this.timers.set(effect.id, timer);
        return;
      }
      case "checkPrinter":
        // One check at a time: its answer settles every acceptance waiting for it.
        if (this.checking) return;
        this.checking = true;
        this.deps
          .checkPrinter()
          .then(
            (ready) => this.dispatch({ type: "printerChecked", ready, epoch }),
            (error: unknown) => {
              console.warn("[orders] printer check failed:", error);
              this.dispatch({ type: "printerCheckFailed", error, epoch });
            },
          )
          .finally(() => {
            this.checking = false;
            // Acceptances of a later restart that came while this one ran need their own answer.
            if ([...this.state.phases.values()].includes("checking")) this.checkPrinter();
          });
        return;
      case "accept":
        if (rid === null) return;
        this.deps.accept(rid, effect.id).then(
          (order) => this.dispatch({ type: "accepted", order, printed: effect.printed, epoch }),
          (error: unknown) => {
            console.warn("[orders] accepting the order failed:", error);
            this.dispatch({ type: "acceptFailed", id: effect.id, error, previous: effect.previous, epoch });
          },
        );
        return;
      case "mark":
        if (rid !== null) this.deps.mark(rid, effect.id, effect.printed);
        return;
      case "storeMarks":
        if (rid !== null) this.deps.writeMarks(rid, effect.marks);
        return;
      case "settle": {
        const waiter = this.waiters.get(effect.token);
        if (!waiter) return;
        this.waiters.delete(effect.token);
        if ("error" in effect.outcome) waiter.reject(effect.outcome.error);
        else waiter.resolve(effect.outcome.order);
        return;
      }
    }
  }

  /** A head prints by itself until it settled or needs the operator: one set of reads for all of it. */
  private holdReadsForHead(): void {
    const head = this.state.head;
    const id = head && !head.interactive ? head.id : null;
    if (this.held?.id === id) return;
    this.held?.release();
    this.held = id !== null && this.deps.holdReads ? { id, release: this.deps.holdReads() } : null;
  }

  private clearTimers(): void {
    for (const timer of this.timers.values()) clearTimeout(timer);
    this.timers.clear();
  }

  /** Stops the highlight timers (the provider went away). */
  dispose(): void {
    this.clearTimers();
    this.held?.release();
    this.held = null;
  }
}
