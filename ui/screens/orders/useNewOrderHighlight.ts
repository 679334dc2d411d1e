// New pending orders stand out on the board for a while after they arrived, so that an order is
// noticed without the tone too.

import { useCallback, useEffect, useRef, useState } from "react";

export const NEW_ORDER_HIGHLIGHT_MS = 120_000;

const NONE: ReadonlySet<string> = new Set();

export function useNewOrderHighlight(scope: string | null) {
  const [newOrderIds, setNewOrderIds] = useState<ReadonlySet<string>>(NONE);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  const forget = useCallback((id: string) => {
    timers.current.delete(id);
    setNewOrderIds((ids) => {
      if (!ids.has(id)) return ids;
      const next = new Set(ids);
      next.delete(id);
      return next;
    });
  }, []);

  const noteArrivals = useCallback(
    (ids: readonly string[]) => {
      if (ids.length === 0) return;
      for (const id of ids) {
        clearTimeout(timers.current.get(id));
        timers.current.set(
          id,
          setTimeout(() => forget(id), NEW_ORDER_HIGHLIGHT_MS),
        );
      }
      setNewOrderIds((current) => new Set([...current, ...ids]));
    },
    [forget],
  );

  // Another restaurant (or leaving) starts with nothing highlighted.
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
      setNewOrderIds(NONE);
    };
  }, [scope]);

  return { newOrderIds, noteArrivals };
}
