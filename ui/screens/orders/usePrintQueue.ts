// The queue of accepted orders whose kitchen ticket is still to be printed, in arrival order.

import { useCallback, useRef, useState, type RefObject } from "react";
import type { Order } from "../../api/types";
import type { Tracking } from "./orderTracking";

export interface PrintQueue {
  printQueue: Order[];
  queueRef: RefObject<Order[]>;
  /** Drops everything (another restaurant). */
  clear(): void;
  enqueue(order: Order): void;
  /** Queued orders take the newest data of a fetched list (a status changed elsewhere included). */
  refresh(list: Order[]): void;
  leave(id: string): void;
  dismissHead(): void;
  dismissOrder(id: string): void;
}

export function usePrintQueue(tracking: RefObject<Tracking>, ordersRef: RefObject<Order[]>): PrintQueue {
  const [printQueue, setPrintQueue] = useState<Order[]>([]);
  const queueRef = useRef<Order[]>(printQueue);

  // Publishing goes through here so that asynchronous steps read what was published last.
  const publish = useCallback((update: (list: Order[]) => Order[]) => {
    queueRef.current = update(queueRef.current);
    setPrintQueue(queueRef.current);
  }, []);

  const clear = useCallback(() => {
    queueRef.current = [];
    setPrintQueue([]);
  }, []);

  const enqueue = useCallback(
    (order: Order) => {
      const track = tracking.current;
      if (track.queued.has(order.id)) return;
      track.queued.add(order.id);
      track.dismissed.delete(order.id);
      publish((queue) => [...queue, order]);
    },
    [publish, tracking],
  );

  const refresh = useCallback(
    (list: Order[]) => {
      if (queueRef.current.length === 0) return;
      const byId = new Map(list.map((order) => [order.id, order]));
      publish((queue) => queue.map((order) => byId.get(order.id) ?? order));
    },
    [publish],
  );

  const leave = useCallback(
    (id: string) => {
      tracking.current.queued.delete(id);
      tracking.current.dismissed.delete(id);
      if (queueRef.current.some((order) => order.id === id))
        publish((queue) => queue.filter((order) => order.id !== id));
    },
    [publish, tracking],
  );

  const dismissWhere = useCallback(
    (predicate: (head: Order) => boolean) => {
      const head = queueRef.current[0];
      if (!head || !predicate(head)) return;
      const track = tracking.current;
      track.queued.delete(head.id);
      const current = ordersRef.current.find((order) => order.id === head.id) ?? head;
      if (current.status === "pending") track.dismissed.add(head.id);
      publish((queue) => queue.slice(1));
    },
    [ordersRef, publish, tracking],
  );
  const dismissHead = useCallback(() => dismissWhere(() => true), [dismissWhere]);
  const dismissOrder = useCallback((id: string) => dismissWhere((head) => head.id === id), [dismissWhere]);

  return { printQueue, queueRef, clear, enqueue, refresh, leave, dismissHead, dismissOrder };
}
