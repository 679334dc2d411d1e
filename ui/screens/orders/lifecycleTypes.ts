// The order lifecycle's state, events and effects: types only, shared by the lifecycle and its draft.

import type { Order } from "../../api/types";
import type { PollFailures } from "./connectionNotice";

export type Phase =
  "checking" | "accepting" | "queued" | "printing" | "completing" | "accepted" | "dismissed";

export type PrintMarks = Readonly<Record<string, boolean>>;

/** The dialog of the queue's head: whether the operator is needed and whether its ticket printed. */
export interface HeadState {
  id: string;
  interactive: boolean;
  printed: boolean;
  markedUnprinted: boolean;
}

export interface LifecycleState {
  epoch: number;
  restaurantId: string | null;
  /** Loads started before the last restart or reload are dropped. */
  generation: number;
  /** The next answer is a first load: it rings for nothing, and its failure is shown. */
  firstPending: boolean;
  loading: boolean;
  loadError: string | null;
  failures: PollFailures;
  orders: readonly Order[];
  /** Ids of the last fetched list. */
  known: ReadonlySet<string>;
  /** Orders created at the counter here, until they left the list again. */
  created: ReadonlySet<string>;
  createdListed: ReadonlySet<string>;
  /** Pending orders a poll brought a short while ago. */
  highlighted: ReadonlySet<string>;
  phases: ReadonlyMap<string, Phase>;
  queue: readonly Order[];
  head: HeadState | null;
  marks: PrintMarks;
  printerReady: boolean | null;
  autoAccept: boolean;
  muted: boolean;
  /** Callers waiting for the outcome of an acceptance, per order id. */
  waiting: ReadonlyMap<string, readonly number[]>;
}

export type Outcome = { order: Order | null } | { error: unknown };

export type LifecycleEvent =
  | { type: "restarted"; restaurantId: string | null }
  | { type: "reloaded" }
  | { type: "listFetched"; list: readonly Order[]; generation: number; stored: PrintMarks }
  | { type: "listFailed"; cause: unknown; message: string; at: Date; generation: number }
  | { type: "switchesSet"; autoAccept: boolean; muted: boolean }
  | { type: "printerChecked"; ready: boolean; epoch: number }
  | { type: "printerCheckFailed"; error: unknown; epoch: number }
  | { type: "acceptRequested"; id: string; token: number }
  | { type: "accepted"; order: Order; printed: boolean; epoch: number }
  | { type: "acceptFailed"; id: string; error: unknown; previous?: boolean | null; epoch: number }
  | { type: "printNeedsOperator"; id: string }
  | { type: "printSucceeded"; id: string; token: number }
  | { type: "dialogClosed"; id: string }
  | { type: "dismissHead" }
  | { type: "dismissOrder"; id: string }
  | { type: "marked"; id: string; printed: boolean }
  | { type: "created"; order: Order; token: number }
  | { type: "replaced"; order: Order; epoch: number }
  | { type: "highlightEnded"; id: string; epoch: number };

export type Effect =
  | { type: "ring" }
  | { type: "highlight"; id: string }
  | { type: "checkPrinter" }
  /**
   * POST "preparing"; `printed` says whether its ticket printed. Without one, `previous` is the mark
   * to put back when the move fails.
   */
  | { type: "accept"; id: string; printed: boolean; previous?: boolean | null }
  /** Stores the print mark; null removes it. */
  | { type: "mark"; id: string; printed: boolean | null }
  | { type: "storeMarks"; marks: PrintMarks }
  | { type: "settle"; token: number; outcome: Outcome };

export interface Step {
  state: LifecycleState;
  effects: Effect[];
}
