// The orders of the active restaurant for the whole signed-in area. The rules of an order's road
// (tone, acceptance tied to the kitchen ticket, automatic acceptance, print marks) live in
// orderLifecycle.ts; this provider only turns polls and requests into its events.

import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
} from "react";
import type { ReactNode } from "react";
import {
  cancelOrder as cancelOrderRequest,
  createOrder as createOrderRequest,
  listOrders,
  updateOrderStatus,
  type CreateOrderInput,
} from "../../api/orders";
import type { Order } from "../../api/types";
import { unprintedIds } from "../../printing/printStatus";
import { checkKitchenPrinterConfigured } from "../../printing/readiness";
import { errorMessage } from "../../components/errorMessage";
import { signOutAndWipe } from "../../session/signOut";
import { usePolling } from "../../session/polling";
import { createPollLog } from "../../session/pollLog";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { useSessionScope } from "../../session/SessionScopeProvider";
import { connectionNoticeOf } from "./connectionNotice";
import { createOrFind, type CounterLaunch } from "./counterLaunch";
import { ordersPollMs, PRINTER_CHECK_MS } from "./config";
import { OrderLifecycleContext } from "./lifecycleContext";
import { appDeps, NEW_ORDER_HIGHLIGHT_MS } from "./lifecycleDeps";
import { OrderLifecycleStore } from "./lifecycleStore";
import { NO_RESTAURANT, undecidedPending } from "./orderLifecycle";
import { statusInfo } from "./status";
import type { OrdersValue } from "./ordersValue";
import { useOrderFlags } from "./useOrderFlags";

export { NEW_ORDER_HIGHLIGHT_MS, NO_RESTAURANT, type OrdersValue };
export { ACCEPT_FAILED_TITLE, alreadyLaunchedMessage, type CounterLaunch } from "./counterLaunch";
export const LOAD_FAILED = "Falha ao carregar os pedidos.";

const OrdersContext = createContext<OrdersValue | null>(null);

type Load =
  | { ok: true; list: readonly Order[]; generation: number }
  | { ok: false; cause: unknown; generation: number };

export function OrdersProvider({ children }: { children: ReactNode }) {
  const { restaurantId } = useRestaurantProfile();
  const { authUserId } = useSessionScope();
  const { alertsMuted, setAlertsMuted, autoAcceptOrders, setAutoAcceptOrders } = useOrderFlags(authUserId);
  const [store] = useState(() => new OrderLifecycleStore(appDeps, restaurantId));
  const state = useSyncExternalStore(store.subscribe, store.getState);
  const [ordersPollLog] = useState(() => createPollLog("lista de pedidos"));

  // Another restaurant, or none after a sign-out, starts from nothing. Before the loops below start.
  useEffect(() => {
    if (store.getState().restaurantId !== restaurantId) store.dispatch({ type: "restarted", restaurantId });
  }, [store, restaurantId]);
  useEffect(() => () => store.dispose(), [store]);
  useEffect(() => {
    store.dispatch({ type: "switchesSet", autoAccept: autoAcceptOrders, muted: alertsMuted });
  }, [store, autoAcceptOrders, alertsMuted]);

  const pollOrders = usePolling<Load>({
    enabled: restaurantId !== null,
    loopKey: restaurantId,
    periodMs: ordersPollMs(),
    immediate: true,
    tag: "[orders]",
    task: async () => {
      const { restaurantId: rid, generation } = store.loadTicket();
      try {
        // Orders whose record did not change keep their objects, so their rows are not drawn again.
        const list = await listOrders(rid ?? "", { reuse: store.getState().orders });
        return { ok: true, list, generation };
      } catch (cause) {
        return { ok: false, cause, generation };
      }
    },
    onResult: (load) => {
      if (load.ok) {
        ordersPollLog.succeeded();
        return store.listFetched(load.list, load.generation);
      }
      console.warn("[orders] failed to load orders:", load.cause);
      const message = errorMessage(load.cause, LOAD_FAILED);
      ordersPollLog.failed(message);
      store.dispatch({
        type: "listFailed",
        cause: load.cause,
        message,
        at: new Date(),
        generation: load.generation,
      });
    },
  });

  usePolling<{ epoch: number; ready: boolean }>({
    enabled: true,
    loopKey: restaurantId,
    periodMs: PRINTER_CHECK_MS,
    immediate: true,
    runWhenVisible: true,
    tag: "[orders]",
    task: async () => {
      const { epoch } = store.getState();
      return { epoch, ready: await checkKitchenPrinterConfigured() };
    },
    onResult: ({ epoch, ready }) => store.dispatch({ type: "printerChecked", ready, epoch }),
  });

  // A session that ended leaves the panel for the sign-in page, with its local state wiped.
  const connectionNotice = connectionNoticeOf(state.failures);
  const sessionEnded = connectionNotice !== null && state.failures.sessionEnded;
  useEffect(() => {
    if (sessionEnded) void signOutAndWipe();
  }, [sessionEnded]);

  const { runSoon: loadSoon } = pollOrders;
  const reload = useCallback(() => {
    store.dispatch({ type: "reloaded" });
    loadSoon();
  }, [store, loadSoon]);

  const operations = useMemo(() => {
    const activeRestaurant = () => {
      const rid = store.getState().restaurantId;
      if (!rid) throw new Error(NO_RESTAURANT);
      return rid;
    };
    const findOrder = (id: string) => store.getState().orders.find((order) => order.id === id);
    // Answers of requests made before a restart are dropped by the lifecycle.
    const replaceWith = (answer: Order, epoch: number) => {
      store.dispatch({ type: "replaced", order: answer, epoch });
      return answer;
    };
    return {
      refreshKitchenPrinterConfigured: () => store.checkPrinter(),
      markOrderPrinted: (id: string) => store.dispatch({ type: "marked", id, printed: true }),
      markOrderUnprinted: (id: string) => store.dispatch({ type: "marked", id, printed: false }),
      dismissPrintQueueHead: () => store.dispatch({ type: "dismissHead" }),
      dismissPrintQueueOrder: (id: string) => store.dispatch({ type: "dismissOrder", id }),
      completeAcceptPrint: (id: string) => store.request((token) => ({ type: "printSucceeded", id, token })),
      countAutoAcceptBacklog: () => undecidedPending(store.getState()).length,
      async advanceStatus(id: string, riderId?: string | null): Promise<Order | null> {
        const rid = activeRestaurant();
        const order = findOrder(id);
        if (!order) return null;
        if (order.status === "pending")
          return store.request((token) => ({ type: "acceptRequested", id, token }));
        const next = statusInfo(order.status).next;
        if (!next) return order;
        const { epoch } = store.getState();
        return replaceWith(await updateOrderStatus(rid, id, next, riderId ?? null), epoch);
      },
      async cancelOrder(id: string, confirmation: string, reason: string, note: string): Promise<Order> {
        const rid = activeRestaurant();
        const { epoch } = store.getState();
        return replaceWith(await cancelOrderRequest(rid, id, { confirmation, reason, note }), epoch);
      },
      async createOrder(input: CreateOrderInput, totalCents: number): Promise<CounterLaunch> {
        const rid = activeRestaurant();
        const { epoch, orders } = store.getState();
        const search = { input, totalCents, knownIds: new Set(orders.map((o) => o.id)), sentAt: Date.now() };
        const requests = { create: () => createOrderRequest(rid, input), list: () => listOrders(rid) };
        const { order, alreadyLaunched } = await createOrFind(requests, search);
        const launched = { order, alreadyLaunched, acceptFailure: null };
        if (store.getState().epoch !== epoch) return launched;
        try {
          const accepted = await store.request((token) => ({ type: "created", order, token }));
          return { ...launched, order: accepted ?? order };
        } catch (error) {
          // The order exists: the counter must not offer to send it again.
          return { ...launched, acceptFailure: errorMessage(error, "Falha ao atualizar o status.") };
        }
      },
    };
  }, [store]);

  const { orders, marks, queue, loading, loadError, highlighted, printerReady } = state;
  const unprintedOrderIds = useMemo(() => unprintedIds(marks), [marks]);
  const value = useMemo<OrdersValue>(
    () => ({
      ...operations,
      orders,
      pendingCount: orders.filter((order) => order.status === "pending").length,
      isLoading: loading,
      errorMessage: loadError,
      connectionNotice,
      newOrderIds: highlighted,
      alertsMuted,
      setAlertsMuted,
      autoAcceptOrders,
      setAutoAcceptOrders,
      kitchenPrinterConfigured: printerReady,
      unprintedOrderIds,
      isOrderUnprinted: (id: string) => unprintedOrderIds.has(id),
      printQueue: queue,
      reload,
    }),
    [
      operations,
      orders,
      loading,
      loadError,
      connectionNotice,
      highlighted,
      alertsMuted,
      setAlertsMuted,
      autoAcceptOrders,
      setAutoAcceptOrders,
      printerReady,
      unprintedOrderIds,
      queue,
      reload,
    ],
  );

  return (
    <OrderLifecycleContext.Provider value={store}>
      <OrdersContext.Provider value={value}>{children}</OrdersContext.Provider>
    </OrderLifecycleContext.Provider>
  );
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
