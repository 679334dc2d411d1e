import { useCallback, useEffect, useRef, useState } from "react";
import { listCustomers } from "../../api/customers";
import type { Customer } from "../../api/types";

/** The restaurant's customers, loaded again at every opening; late answers are dropped. */
export function useCustomers(
  open: boolean,
  restaurantId: string | null,
  onFailure: (message: string) => void,
) {
  const [customers, setCustomers] = useState<Customer[]>([]);
  const [loading, setLoading] = useState(false);
  const failureRef = useRef(onFailure);
  useEffect(() => {
    failureRef.current = onFailure;
  });

  const key = open && restaurantId ? restaurantId : null;
  const [loadedFor, setLoadedFor] = useState<string | null>(null);
  if (loadedFor !== key) {
    setLoadedFor(key);
    setLoading(key !== null);
  }

  useEffect(() => {
    if (!key) return undefined;
    let current = true;
    listCustomers(key)
      .then((list) => current && setCustomers(list))
      .catch((error: unknown) => {
        const message = error instanceof Error && error.message.trim() ? error.message : "";
        if (current) failureRef.current(message || "Falha ao carregar os clientes.");
      })
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [key]);

  /** A new customer goes first, replacing one with the same WhatsApp. */
  const add = useCallback((customer: Customer) => {
    setCustomers((list) => [customer, ...list.filter((entry) => entry.whatsapp !== customer.whatsapp)]);
  }, []);

  return { customers, loading, add };
}
