// The orders of the active restaurant for the whole signed-in area: polling, the new-order tone,
// acceptance tied to the kitchen ticket, automatic acceptance and the print status of orders.

import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import {
  cancelOrder as cancelOrderRequest,
  createOrder as createOrderRequest,
  listOrders,
  updateOrderStatus,
  type CreateOrderInput,
} from "../../api/orders";
import type { Order } from "../../api/types";
import { hasNativeBridge } from "../../native/bridge";
import { checkKitchenPrinterConfigured } from "../../printing/client";
import { prunePrintStatus, setPrintStatus, unprintedIds as unprintedIdsOf } from "../../printing/printStatus";
import { usePolling } from "../../session/polling";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { useSessionScope } from "../../session/SessionScopeProvider";
import { readUserValue, writeUserValue } from "../../session/storage";
import { ordersPollMs, PRINTER_CHECK_MS } from "./config";
import { statusInfo } from "./status";
import { playNewOrderTone } from "./tone";

export const LOAD_FAILED = "Falha ao carregar os pedidos.";
export const NO_RESTAURANT = "Restaurante não selecionado.";

export interface OrdersValue {
  orders: Order[];
  pendingCount: number;
  isLoading: boolean;
  errorMessage: string | null;
  alertsMuted: boolean;
  setAlertsMuted(muted: boolean): void;
  autoAcceptOrders: boolean;
  setAutoAcceptOrders(on: boolean): void;
  kitchenPrinterConfigured: boolean | null;
  refreshKitchenPrinterConfigured(): void;
  unprintedOrderIds: ReadonlySet<string>;
  isOrderUnprinted(id: string): boolean;
  markOrderPrinted(id: string): void;
  markOrderUnprinted(id: string): void;
  printQueue: Order[];
  dismissPrintQueueHead(): void;
  dismissPrintQueueOrder(id: string): void;
  completeAcceptPrint(id: string): Promise<Order | null>;
  reload(): void;
  createOrder(input: CreateOrderInput): Promise<Order>;
  advanceStatus(id: string, riderId?: string | null): Promise<Order | null>;
  cancelOrder(id: string, confirmation: string, reason: string, note: string): Promise<Order>;
}

const OrdersContext = createContext<OrdersValue | null>(null);

const EMPTY_SET: ReadonlySet<string> = new Set();

function readFlag(userId: string | null, name: "orders_alert_muted" | "orders_auto_accept"): boolean {
  return readUserValue(userId, name) === "1";
}

function replaceIn(list: Order[], answer: Order): Order[] {
  const index = list.findIndex((order) => order.id === answer.id);
  if (index < 0) return list;
  const next = list.slice();
  next[index] = answer;
  return next;
}

/** Internal id sets; refs because asynchronous steps must see the newest values. */
interface Tracking {
  known: Set<string>;
  created: Set<string>;
  /** Created ids already seen in a fetched list. */
  createdListed: Set<string>;
  queued: Set<string>;
  dismissed: Set<string>;
  accepting: Set<string>;
}

const newTracking = (): Tracking => ({
  known: new Set(),
  created: new Set(),
  createdListed: new Set(),
  queued: new Set(),
  dismissed: new Set(),
  accepting: new Set(),
});

export function OrdersProvider({ children }: { children: ReactNode }) {
  const { restaurantId } = useRestaurantProfile();
  const { authUserId } = useSessionScope();

  const [orders, setOrders] = useState<Order[]>([]);
  const [isLoading, setIsLoading] = useState(false);
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const [printQueue, setPrintQueue] = useState<Order[]>([]);
  const [unprinted, setUnprinted] = useState<ReadonlySet<string>>(EMPTY_SET);
  const [kitchenPrinterConfigured, setKitchenPrinter] = useState<boolean | null>(null);
  const [alertsMuted, setMuted] = useState(() => readFlag(authUserId, "orders_alert_muted"));
  const [autoAcceptOrders, setAutoAccept] = useState(
    () => hasNativeBridge() && readFlag(authUserId, "orders_auto_accept"),
  );
  const [reloadCount, setReloadCount] = useState(0);

  const restaurantRef = useRef<string | null>(restaurantId);
  const ordersRef = useRef<Order[]>(orders);
  const queueRef = useRef<Order[]>(printQueue);
  const printerRef = useRef<boolean | null>(null);
  const mutedRef = useRef(alertsMuted);
  const autoAcceptRef = useRef(autoAcceptOrders);
  const tracking = useRef<Tracking>(newTracking());
  const firstLoad = useRef(true);

  // Publishing goes through these so that asynchronous steps read what was published last.
  const publishOrders = useCallback((update: (list: Order[]) => Order[]) => {
    ordersRef.current = update(ordersRef.current);
    setOrders(ordersRef.current);
  }, []);
  const publishQueue = useCallback((update: (list: Order[]) => Order[]) => {
    queueRef.current = update(queueRef.current);
    setPrintQueue(queueRef.current);
  }, []);
  const publishPrinter = useCallback((ready: boolean) => {
    printerRef.current = ready;
    setKitchenPrinter(ready);
  }, []);

  // Per-user flags follow the signed-in user.
  const [flagsUser, setFlagsUser] = useState(authUserId);
  if (flagsUser !== authUserId) {
    setFlagsUser(authUserId);
    setMuted(readFlag(authUserId, "orders_alert_muted"));
    setAutoAccept(hasNativeBridge() && readFlag(authUserId, "orders_auto_accept"));
  }
  useEffect(() => {
    mutedRef.current = alertsMuted;
    autoAcceptRef.current = autoAcceptOrders;
  }, [alertsMuted, autoAcceptOrders]);

  // A change of restaurant starts from nothing; reload() keeps the queue but forgets the known ids.
  const [loadedFor, setLoadedFor] = useState<{ restaurantId: string | null; reloadCount: number } | null>(
    null,
  );
  if (loadedFor?.restaurantId !== restaurantId || loadedFor.reloadCount !== reloadCount) {
    const restaurantChanged = loadedFor === null || loadedFor.restaurantId !== restaurantId;
    setLoadedFor({ restaurantId, reloadCount });
    if (restaurantChanged) {
      setOrders([]);
      setPrintQueue([]);
      setUnprinted(EMPTY_SET);
      setKitchenPrinter(null);
    }
    setErrorMessage(null);
    setIsLoading(restaurantId !== null);
  }
  useEffect(() => {
    const changed = restaurantRef.current !== restaurantId;
    restaurantRef.current = restaurantId;
    firstLoad.current = true;
    if (changed || restaurantId === null) {
      tracking.current = newTracking();
      ordersRef.current = [];
      queueRef.current = [];
      printerRef.current = null;
    } else {
      tracking.current.known = new Set();
    }
  }, [restaurantId, reloadCount]);

  // --- order list ---
  const applyList = (rid: string, list: Order[], wasFirst: boolean) => {
    if (restaurantRef.current !== rid) return;
    const track = tracking.current;
    if (!wasFirst && !mutedRef.current) {
      const fresh = list.some(
        (order) => order.status === "pending" && !track.known.has(order.id) && !track.created.has(order.id),
      );
      if (fresh) playNewOrderTone();
    }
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
    publishOrders(() => list);
    // Queued orders keep their newest data (a status changed elsewhere included).
    if (queueRef.current.length > 0) {
      const byId = new Map(list.map((order) => [order.id, order]));
      publishQueue((queue) => queue.map((order) => byId.get(order.id) ?? order));
    }
    setErrorMessage(null);
    const keep = new Set([...ids, ...track.queued, ...track.created]);
    setUnprinted(unprintedIdsOf(prunePrintStatus(rid, keep, previous)));
  };

  const pollOrders = usePolling<{ rid: string; list: Order[]; wasFirst: boolean }>({
    enabled: restaurantId !== null,
    loopKey: `${restaurantId ?? ""}#${reloadCount}`,
    periodMs: ordersPollMs(),
    immediate: true,
    tag: "[orders]",
    task: async () => {
      const rid = restaurantRef.current ?? restaurantId ?? "";
      const wasFirst = firstLoad.current;
      try {
        const list = await listOrders(rid);
        return { rid, list, wasFirst };
      } catch (error) {
        throw Object.assign(new Error("orders load failed", { cause: error }), { wasFirst, rid });
      }
    },
    onResult: ({ rid, list, wasFirst }) => {
      if (wasFirst) {
        firstLoad.current = false;
        setIsLoading(false);
      }
      applyList(rid, list, wasFirst);
    },
    onError: (failure) => {
      const { wasFirst, rid, cause } = failure as { wasFirst?: boolean; rid?: string; cause?: unknown };
      console.warn("[orders] failed to load orders:", cause ?? failure);
      if (!wasFirst || rid !== restaurantRef.current) return;
      firstLoad.current = false;
      publishOrders(() => []);
      setIsLoading(false);
      setErrorMessage(cause instanceof Error && cause.message.trim() ? cause.message : LOAD_FAILED);
    },
  });
  void pollOrders;

  // --- printer readiness ---
  const printerLoop = usePolling<{ rid: string | null; ready: boolean }>({
    enabled: true,
    loopKey: restaurantId,
    periodMs: PRINTER_CHECK_MS,
    immediate: true,
    runWhenVisible: true,
    tag: "[orders]",
    task: async () => {
      const rid = restaurantRef.current;
      return { rid, ready: await checkKitchenPrinterConfigured() };
    },
    onResult: ({ rid, ready }) => {
      if (rid === restaurantRef.current) publishPrinter(ready);
    },
  });
  const refreshKitchenPrinterConfigured = printerLoop.runNow;

  // --- print status ---
  const markOrder = useCallback((id: string, printed: boolean) => {
    const rid = restaurantRef.current;
    if (!rid) return;
    setUnprinted(unprintedIdsOf(setPrintStatus(rid, id, printed)));
  }, []);
  const markOrderPrinted = useCallback((id: string) => markOrder(id, true), [markOrder]);
  const markOrderUnprinted = useCallback((id: string) => markOrder(id, false), [markOrder]);

  const leaveQueue = useCallback(
    (id: string) => {
      tracking.current.queued.delete(id);
      tracking.current.dismissed.delete(id);
      if (queueRef.current.some((order) => order.id === id))
        publishQueue((queue) => queue.filter((order) => order.id !== id));
    },
    [publishQueue],
  );

  // --- acceptance ---
  const acceptOrder = useCallback(
    async (order: Order): Promise<Order | null> => {
      if (order.status !== "pending") return null;
      const rid = restaurantRef.current;
      if (!rid) throw new Error(NO_RESTAURANT);
      const track = tracking.current;
      if (track.accepting.has(order.id)) return null;
      track.accepting.add(order.id);
      try {
        let ready = printerRef.current;
        if (ready !== true) {
          ready = await checkKitchenPrinterConfigured();
          if (restaurantRef.current !== rid) return null;
          publishPrinter(ready);
        }
        if (ready) {
          if (!track.queued.has(order.id)) {
            track.queued.add(order.id);
            track.dismissed.delete(order.id);
            publishQueue((queue) => [...queue, order]);
          }
          return order;
        }
        const answer = await updateOrderStatus(rid, order.id, "preparing");
        if (restaurantRef.current !== rid) return answer;
        publishOrders((list) => replaceIn(list, answer));
        markOrder(order.id, false);
        leaveQueue(order.id);
        return answer;
      } finally {
        track.accepting.delete(order.id);
      }
    },
    [leaveQueue, markOrder, publishOrders, publishPrinter, publishQueue],
  );

  const completeAcceptPrint = useCallback(
    async (id: string): Promise<Order | null> => {
      const order =
        queueRef.current.find((entry) => entry.id === id) ??
        ordersRef.current.find((entry) => entry.id === id);
      if (!order) return null;
      if (order.status !== "pending") return order;
      const rid = restaurantRef.current;
      if (!rid) throw new Error(NO_RESTAURANT);
      const answer = await updateOrderStatus(rid, id, "preparing");
      if (restaurantRef.current !== rid) return answer;
      publishOrders((list) => replaceIn(list, answer));
      markOrder(id, true);
      leaveQueue(id);
      return answer;
    },
    [leaveQueue, markOrder, publishOrders],
  );

  const dismissFromQueue = useCallback(
    (predicate: (head: Order) => boolean) => {
      const head = queueRef.current[0];
      if (!head || !predicate(head)) return;
      const track = tracking.current;
      track.queued.delete(head.id);
      const current = ordersRef.current.find((order) => order.id === head.id) ?? head;
      if (current.status === "pending") track.dismissed.add(head.id);
      publishQueue((queue) => queue.slice(1));
    },
    [publishQueue],
  );
  const dismissPrintQueueHead = useCallback(() => dismissFromQueue(() => true), [dismissFromQueue]);
  const dismissPrintQueueOrder = useCallback(
    (id: string) => dismissFromQueue((head) => head.id === id),
    [dismissFromQueue],
  );

  // Automatic acceptance of every pending order nobody has decided on yet.
  useEffect(() => {
    if (!autoAcceptOrders || restaurantId === null || kitchenPrinterConfigured === null) return;
    const track = tracking.current;
    for (const order of orders) {
      if (order.status !== "pending") continue;
      if (track.queued.has(order.id) || track.dismissed.has(order.id) || track.accepting.has(order.id))
        continue;
      acceptOrder(order).catch((error: unknown) =>
        console.warn("[orders] automatic acceptance failed:", error),
      );
    }
  }, [orders, kitchenPrinterConfigured, autoAcceptOrders, restaurantId, acceptOrder]);

  // --- other operations ---
  const advanceStatus = useCallback(
    async (id: string, riderId?: string | null): Promise<Order | null> => {
      const rid = restaurantRef.current;
      if (!rid) throw new Error(NO_RESTAURANT);
      const order = ordersRef.current.find((entry) => entry.id === id);
      if (!order) return null;
      if (order.status === "pending") {
        // "Preparar" after a dismissal queues the order again.
        tracking.current.dismissed.delete(id);
        return acceptOrder(order);
      }
      const next = statusInfo(order.status).next;
      if (!next) return order;
      const answer = await updateOrderStatus(rid, id, next, riderId ?? null);
      if (restaurantRef.current === rid) publishOrders((list) => replaceIn(list, answer));
      return answer;
    },
    [acceptOrder, publishOrders],
  );

  const cancelOrder = useCallback(
    async (id: string, confirmation: string, reason: string, note: string): Promise<Order> => {
      const rid = restaurantRef.current;
      if (!rid) throw new Error(NO_RESTAURANT);
      const answer = await cancelOrderRequest(rid, id, { confirmation, reason, note });
      if (restaurantRef.current === rid) publishOrders((list) => replaceIn(list, answer));
      return answer;
    },
    [publishOrders],
  );

  const createOrder = useCallback(
    async (input: CreateOrderInput): Promise<Order> => {
      const rid = restaurantRef.current;
      if (!rid) throw new Error(NO_RESTAURANT);
      const created = await createOrderRequest(rid, input);
      if (restaurantRef.current !== rid) return created;
      tracking.current.known.add(created.id);
      tracking.current.created.add(created.id);
      publishOrders((list) => [created, ...list.filter((order) => order.id !== created.id)]);
      if (autoAcceptRef.current && created.status === "pending") {
        return (await acceptOrder(created)) ?? created;
      }
      return created;
    },
    [acceptOrder, publishOrders],
  );

  const setAlertsMuted = useCallback(
    (muted: boolean) => {
      mutedRef.current = muted;
      setMuted(muted);
      writeUserValue(authUserId, "orders_alert_muted", muted ? "1" : "0");
    },
    [authUserId],
  );

  const setAutoAcceptOrders = useCallback(
    (on: boolean) => {
      if (!hasNativeBridge()) {
        autoAcceptRef.current = false;
        setAutoAccept(false);
        return;
      }
      autoAcceptRef.current = on;
      setAutoAccept(on);
      writeUserValue(authUserId, "orders_auto_accept", on ? "1" : "0");
    },
    [authUserId],
  );

  const reload = useCallback(() => setReloadCount((count) => count + 1), []);

  const value = useMemo<OrdersValue>(
    () => ({
      orders,
      pendingCount: orders.filter((order) => order.status === "pending").length,
      isLoading,
      errorMessage,
      alertsMuted,
      setAlertsMuted,
      autoAcceptOrders,
      setAutoAcceptOrders,
      kitchenPrinterConfigured,
      refreshKitchenPrinterConfigured,
      unprintedOrderIds: unprinted,
      isOrderUnprinted: (id: string) => unprinted.has(id),
      markOrderPrinted,
      markOrderUnprinted,
      printQueue,
      dismissPrintQueueHead,
      dismissPrintQueueOrder,
      completeAcceptPrint,
      reload,
      createOrder,
      advanceStatus,
      cancelOrder,
    }),
    [
      orders,
      isLoading,
      errorMessage,
      alertsMuted,
      setAlertsMuted,
      autoAcceptOrders,
      setAutoAcceptOrders,
      kitchenPrinterConfigured,
      refreshKitchenPrinterConfigured,
      unprinted,
      markOrderPrinted,
      markOrderUnprinted,
      printQueue,
      dismissPrintQueueHead,
      dismissPrintQueueOrder,
      completeAcceptPrint,
      reload,
      createOrder,
      advanceStatus,
      cancelOrder,
    ],
  );

  return <OrdersContext.Provider value={value}>{children}</OrdersContext.Provider>;
}

export function useOrders(): OrdersValue {
  const value = useContext(OrdersContext);
  if (!value) throw new Error("useOrders must be used within OrdersProvider");
  return value;
}

/** The pending count without failing outside the provider (navigation badge). */
export function usePendingOrdersCount(): number {
  return useContext(OrdersContext)?.pendingCount ?? 0;
}
