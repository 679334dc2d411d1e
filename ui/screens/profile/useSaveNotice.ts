// What a section's last save came to: "Salvo" for a moment, or the failure until the next try.

import { useCallback, useEffect, useState } from "react";
import { errorMessage } from "../../components/errorMessage";

export type SaveNotice = { kind: "saved" } | { kind: "failed"; text: string } | null;

export const SAVED_NOTICE_MS = 2500;

export function useSaveNotice(fallback: string) {
  const [notice, setNotice] = useState<SaveNotice>(null);
  useEffect(() => {
    if (notice?.kind !== "saved") return;
    const timer = setTimeout(() => setNotice(null), SAVED_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice]);
  const saved = useCallback(() => setNotice({ kind: "saved" }), []);
  const failed = useCallback(
    (error: unknown) => setNotice({ kind: "failed", text: errorMessage(error, fallback) }),
    [fallback],
  );
  const clear = useCallback(() => setNotice(null), []);
  return { notice, saved, failed, clear };
}
