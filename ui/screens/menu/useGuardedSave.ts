import { useState } from "react";
import type { DishStatus } from "../../api/types";

/**
 * Saving with the "Preço zerado" question: a dish priced 0 is saved only after the operator
 * confirms, once per attempt, and the save then runs with the status it was started with.
 */
export function useGuardedSave(save: (status: DishStatus) => Promise<void>) {
  const [asking, setAsking] = useState<DishStatus | null>(null);
  const [saving, setSaving] = useState(false);

  const run = async (status: DishStatus) => {
    setSaving(true);
    try {
      await save(status);
    } finally {
      setSaving(false);
    }
  };

  return {
    saving,
    asking: asking !== null,
    attempt: (status: DishStatus, price: number) => {
      if (price === 0) setAsking(status);
      else void run(status);
    },
    confirm: () => {
      const status = asking;
      setAsking(null);
      if (status) void run(status);
    },
    cancel: () => setAsking(null),
  };
}

export const ZERO_PRICE_TITLE = "Preço zerado";
export const ZERO_PRICE_TEXT =
  "Este prato está com preço R$ 0,00. Ele vai aparecer grátis na vitrine. Deseja continuar?";
