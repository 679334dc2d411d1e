// Which orders the board has seen, queued or created itself: plain sets the provider keeps in a ref,
// because asynchronous steps must see the newest values, not those of their render.

import type { Order } from "../../api/types";

export interface Tracking {
  known: Set<string>;
  created: Set<string>;
  /** Created ids already seen in a fetched list. */
  createdListed: Set<string>;
  queued: Set<string>;
  dismissed: Set<string>;
  accepting: Set<string>;
}

export const newTracking = (): Tracking => ({
  known: new Set(),
  created: new Set(),
  createdListed: new Set(),
  queued: new Set(),
  dismissed: new Set(),
  accepting: new Set(),
});

export function replaceIn(list: Order[], answer: Order): Order[] {
  const index = list.findIndex((order) => order.id === answer.id);
  if (index < 0) return list;
  const next = list.slice();
  next[index] = answer;
  return next;
}

/** Ids of the pending orders of the list neither seen before nor created here. */
export function freshPendingIds(track: Tracking, list: Order[]): string[] {
  return list
    .filter(
      (order) => order.status === "pending" && !track.known.has(order.id) && !track.created.has(order.id),
    )
    .map((order) => order.id);
}

/**
 * Records a fetched list as the known one. Returns the ids known before and the ids whose print
 * status must be kept (listed, queued or created here).
 */
export function recordList(track: Tracking, list: Order[]): { previous: Set<string>; keep: Set<string> } {
  const previous = track.known;
  const ids = new Set(list.map((order) => order.id));
  track.known = ids;
  // A counter order is forgotten once it has left the list; one not listed yet stays remembered
  // so that a poll which started before it was created cannot make it ring later.
  for (const id of track.created) {
    if (ids.has(id)) track.createdListed.add(id);
    else if (track.createdListed.has(id)) {
      track.created.delete(id);
      track.createdListed.delete(id);
    }
  }
  return { previous, keep: new Set([...ids, ...track.queued, ...track.created]) };
}

/**
 * Pending orders automatic acceptance may still take: none queued, dismissed or being accepted, and
 * none recorded as not printed (an abandoned print stays abandoned after a restart too).
 */
export function undecidedPending(track: Tracking, orders: Order[], unprinted: ReadonlySet<string>): Order[] {
  return orders.filter(
    (order) =>
      order.status === "pending" &&
      !track.queued.has(order.id) &&
      !track.dismissed.has(order.id) &&
      !track.accepting.has(order.id) &&
      !unprinted.has(order.id),
  );
}
