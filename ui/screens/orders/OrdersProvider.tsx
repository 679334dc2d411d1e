// The orders of the active restaurant for the whole signed-in area: polling, the new-order tone,
// acceptance tied to the kitchen ticket, automatic acceptance and the print status of orders.
// Over 400 lines on purpose: it only wires the hooks that hold the rules (orderTracking,
// usePrintQueue, useOrderFlags) into the one context every screen reads; splitting the wiring
// would spread one state over several files.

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
import { checkKitchenPrinterConfigured } from "../../printing/readiness";
import { prunePrintStatus, setPrintStatus, unprintedIds as unprintedIdsOf } from "../../printing/printStatus";
import { errorMessage } from "../../components/error-message";
import { signOutAndWipe } from "../../session/signOut";
import { usePolling } from "../../session/polling";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { useSessionScope } from "../../session/SessionScopeProvider";
import { connectionNoticeOf, NO_FAILURES, noteFailure, type PollFailures } from "./connectionNotice";
import { ordersPollMs, PRINTER_CHECK_MS } from "./config";
import {
  freshPendingIds,
  newTracking,
  recordList,
  replaceIn,
  undecidedPending,
  type Tracking,
} from "./orderTracking";
import { statusInfo } from "./status";
import { playNewOrderTone } from "./tone";
import { useNewOrderHighlight } from "./useNewOrderHighlight";
import { useOrderFlags } from "./useOrderFlags";
import { usePrintQueue } from "./usePrintQueue";

export const LOAD_FAILED = "Falha ao carregar os pedidos.";
export const NO_RESTAURANT = "Restaurante não selecionado.";

export interface OrdersValue {
  orders: Order[];
  pendingCount: number;
  isLoading: boolean;
  errorMessage: string | null;
  /** Set while the polls after a good load keep failing; the list stays as it was. */
  connectionNotice: string | null;
  /** Pending orders that arrived with a poll a short while ago. */
  newOrderIds: ReadonlySet<string>;
  /** How many pending orders automatic acceptance would take at once if it were turned on now. */
  countAutoAcceptBacklog(): number;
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

export function OrdersProvider({ children }: { children: ReactNode }) {
  const { restaurantId } = useRestaurantProfile();
  const { authUserId } = useSessionScope();
  const flags = useOrderFlags(authUserId);
  const { mutedRef, autoAcceptRef, autoAcceptOrders } = flags;

  const [orders, setOrders] = useState<Order[]>([]);
  const [isLoading, setIsLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [failures, setFailures] = useState<PollFailures>(NO_FAILURES);
  const [unprinted, setUnprinted] = useState<ReadonlySet<string>>(EMPTY_SET);
  const [kitchenPrinterConfigured, setKitchenPrinter] = useState<boolean | null>(null);
  const [reloadCount, setReloadCount] = useState(0);

  const restaurantRef = useRef<string | null>(restaurantId);
  const ordersRef = useRef<Order[]>(orders);
  const printerRef = useRef<boolean | null>(null);
  const tracking = useRef<Tracking>(newTracking());
  const firstLoad = useRef(true);
  const queue = usePrintQueue(tracking, ordersRef);
  const { newOrderIds, noteArrivals } = useNewOrderHighlight(restaurantId);
  const { enqueue, leave: leaveQueue, refresh: refreshQueue, queueRef } = queue;

  // Publishing goes through these so that asynchronous steps read what was published last.
  const publishOrders = useCallback((update: (list: Order[]) => Order[]) => {
    ordersRef.current = update(ordersRef.current);
    setOrders(ordersRef.current);
  }, []);
  const publishPrinter = useCallback((ready: boolean) => {
    printerRef.current = ready;
    setKitchenPrinter(ready);
  }, []);

  // A change of restaurant starts from nothing; reload() keeps the queue but forgets the known ids.
  const [loadedFor, setLoadedFor] = useState<{ restaurantId: string | null; reloadCount: number } | null>(
    null,
  );
  if (loadedFor?.restaurantId !== restaurantId || loadedFor.reloadCount !== reloadCount) {
    const restaurantChanged = loadedFor === null || loadedFor.restaurantId !== restaurantId;
    setLoadedFor({ restaurantId, reloadCount });
    if (restaurantChanged) {
      setOrders([]);
      queue.clear();
      setUnprinted(EMPTY_SET);
      setKitchenPrinter(null);
    }
    setLoadError(null);
    setFailures(NO_FAILURES);
    setIsLoading(restaurantId !== null);
  }
  // Answers of a load started before the last reload() are dropped; the reload runs after them.
  const generation = useRef(0);
  const reloadedAt = useRef(reloadCount);
  useEffect(() => {
    const changed = restaurantRef.current !== restaurantId;
    restaurantRef.current = restaurantId;
    firstLoad.current = true;
    generation.current += 1;
    if (changed || restaurantId === null) {
      tracking.current = newTracking();
      ordersRef.current = [];
      printerRef.current = null;
    } else {
      tracking.current.known = new Set();
    }
  }, [restaurantId, reloadCount]);

  // --- order list ---
  const applyList = (rid: string, list: Order[], wasFirst: boolean) => {
    if (restaurantRef.current !== rid) return;
    const track = tracking.current;
    const arrived = wasFirst ? [] : freshPendingIds(track, list);
    if (arrived.length > 0 && !mutedRef.current) playNewOrderTone();
    noteArrivals(arrived);
    const { previous, keep } = recordList(track, list);
    publishOrders(() => list);
    refreshQueue(list);
    setLoadError(null);
    setUnprinted(unprintedIdsOf(prunePrintStatus(rid, keep, previous)));
  };

  type Load = { rid: string; list: Order[]; wasFirst: boolean; loadGeneration: number };
  const pollOrders = usePolling<Load>({
    enabled: restaurantId !== null,
    loopKey: restaurantId,
    periodMs: ordersPollMs(),
    immediate: true,
    tag: "[orders]",
    task: async () => {
      const rid = restaurantRef.current ?? restaurantId ?? "";
      const wasFirst = firstLoad.current;
      const loadGeneration = generation.current;
      try {
        const list = await listOrders(rid);
        return { rid, list, wasFirst, loadGeneration };
      } catch (error) {
        throw Object.assign(new Error("orders load failed", { cause: error }), {
          wasFirst,
          rid,
          loadGeneration,
        });
      }
    },
    onResult: ({ rid, list, wasFirst, loadGeneration }) => {
      if (loadGeneration !== generation.current) return;
      setFailures(NO_FAILURES);
      if (wasFirst) {
        firstLoad.current = false;
        setIsLoading(false);
      }
      applyList(rid, list, wasFirst);
    },
    onError: (failure) => {
      const { wasFirst, rid, cause, loadGeneration } = failure as Partial<Load> & { cause?: unknown };
      console.warn("[orders] failed to load orders:", cause ?? failure);
      if (rid !== restaurantRef.current || loadGeneration !== generation.current) return;
      if (!wasFirst) {
        setFailures((previous) => noteFailure(previous, cause, new Date()));
        return;
      }
      firstLoad.current = false;
      publishOrders(() => []);
      setIsLoading(false);
      setLoadError(errorMessage(cause, LOAD_FAILED));
    },
  });
  const { runSoon: loadSoon } = pollOrders;
  useEffect(() => {
    if (reloadedAt.current === reloadCount) return;
    reloadedAt.current = reloadCount;
    loadSoon();
  }, [reloadCount, loadSoon]);

  // A session that ended leaves the panel for the sign-in page, with its local state wiped.
  const connectionNotice = connectionNoticeOf(failures);
  const sessionEnded = connectionNotice !== null && failures.sessionEnded;
  useEffect(() => {
    if (sessionEnded) void signOutAndWipe();
  }, [sessionEnded]);

  // --- printer readiness ---
  usePolling<{ rid: string | null; ready: boolean }>({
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
  // Each queued print looks again for a ready printer without asking it (the print asks).
  const refreshKitchenPrinterConfigured = useCallback(() => {
    const rid = restaurantRef.current;
    checkKitchenPrinterConfigured({ askPrinter: false })
      .then((ready) => {
        if (rid === restaurantRef.current) publishPrinter(ready);
      })
      .catch((error: unknown) => console.warn("[orders] printer check failed:", error));
  }, [publishPrinter]);

  // --- print status ---
  const markOrder = useCallback((id: string, printed: boolean) => {
    const rid = restaurantRef.current;
    if (!rid) return;
    setUnprinted(unprintedIdsOf(setPrintStatus(rid, id, printed)));
  }, []);
  const markOrderPrinted = useCallback((id: string) => markOrder(id, true), [markOrder]);
  const markOrderUnprinted = useCallback((id: string) => markOrder(id, false), [markOrder]);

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
          ready = await checkKitchenPrinterConfigured({ askPrinter: false });
          if (restaurantRef.current !== rid) return null;
          publishPrinter(ready);
        }
        if (ready) {
          enqueue(order);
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
    [enqueue, leaveQueue, markOrder, publishOrders, publishPrinter],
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
    [leaveQueue, markOrder, publishOrders, queueRef],
  );

  // Automatic acceptance of every pending order nobody has decided on yet.
  useEffect(() => {
    if (!autoAcceptOrders || restaurantId === null || kitchenPrinterConfigured === null) return;
    for (const order of undecidedPending(tracking.current, orders, unprinted)) {
      acceptOrder(order).catch((error: unknown) =>
        console.warn("[orders] automatic acceptance failed:", error),
      );
    }
  }, [orders, kitchenPrinterConfigured, autoAcceptOrders, restaurantId, acceptOrder, unprinted]);

  const countAutoAcceptBacklog = useCallback(
    () => undecidedPending(tracking.current, ordersRef.current, unprinted).length,
    [unprinted],
  );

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
    [acceptOrder, autoAcceptRef, publishOrders],
  );

  const reload = useCallback(() => setReloadCount((count) => count + 1), []);

  const value = useMemo<OrdersValue>(
    () => ({
      orders,
      pendingCount: orders.filter((order) => order.status === "pending").length,
      isLoading,
      errorMessage: loadError,
      connectionNotice,
      newOrderIds,
      countAutoAcceptBacklog,
      alertsMuted: flags.alertsMuted,
      setAlertsMuted: flags.setAlertsMuted,
      autoAcceptOrders,
      setAutoAcceptOrders: flags.setAutoAcceptOrders,
      kitchenPrinterConfigured,
      refreshKitchenPrinterConfigured,
      unprintedOrderIds: unprinted,
      isOrderUnprinted: (id: string) => unprinted.has(id),
      markOrderPrinted,
      markOrderUnprinted,
      printQueue: queue.printQueue,
      dismissPrintQueueHead: queue.dismissHead,
      dismissPrintQueueOrder: queue.dismissOrder,
      completeAcceptPrint,
      reload,
      createOrder,
      advanceStatus,
      cancelOrder,
    }),
    [
      orders,
      isLoading,
      loadError,
      connectionNotice,
      newOrderIds,
      countAutoAcceptBacklog,
      flags.alertsMuted,
      flags.setAlertsMuted,
      autoAcceptOrders,
      flags.setAutoAcceptOrders,
      kitchenPrinterConfigured,
      refreshKitchenPrinterConfigured,
      unprinted,
      markOrderPrinted,
      markOrderUnprinted,
      queue.printQueue,
      queue.dismissHead,
      queue.dismissOrder,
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
