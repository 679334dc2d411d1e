// The board's lifecycle store for the views that follow one order's print (the print queue host).

import { createContext, useContext, useSyncExternalStore } from "react";
import type { LifecycleState } from "./orderLifecycle";
import type { OrderLifecycleStore } from "./lifecycleStore";

export const OrderLifecycleContext = createContext<OrderLifecycleStore | null>(null);

export function useOrderLifecycle(): OrderLifecycleStore {
  const store = useContext(OrderLifecycleContext);
  if (!store) throw new Error("useOrderLifecycle must be used within OrdersProvider");
  return store;
}

/** One field of the lifecycle; `select` must return a value the state already holds, or a primitive. */
export function useLifecycle<T>(select: (state: LifecycleState) => T): T {
  const store = useOrderLifecycle();
  return useSyncExternalStore(store.subscribe, () => select(store.getState()));
}

const noSubscription = () => () => undefined;

/** The restaurant whose orders the board follows; null outside OrdersProvider (the print dialog's menu). */
export function useBoardRestaurantId(): string | null {
  const store = useContext(OrderLifecycleContext);
  return useSyncExternalStore(
    store?.subscribe ?? noSubscription,
    () => store?.getState().restaurantId ?? null,
  );
}
