// One operator action at a time, its failure kept as ready text: the dialog that started it shows
// the action as busy (so a second click cannot send it twice) and the failure alert shows the text.

import { useCallback, useRef, useState } from "react";
import { errorMessage } from "./errorMessage";

export interface AsyncAction {
  busy: boolean;
  /** The last failure's message, until the operator dismisses it. */
  failure: string | null;
  /** Runs the action unless one is already running; true when it finished without failing. */
  run(action: () => Promise<unknown>): Promise<boolean>;
  dismiss(): void;
}

export function useAsyncAction(fallback: string): AsyncAction {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  // The state lags a render behind; a double click lands before it.
  const running = useRef(false);

  const run = useCallback(
    async (action: () => Promise<unknown>) => {
      if (running.current) return false;
      running.current = true;
      setBusy(true);
      try {
        await action();
        return true;
      } catch (error) {
        setFailure(errorMessage(error, fallback));
        return false;
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [fallback],
  );
  const dismiss = useCallback(() => setFailure(null), []);
  return { busy, failure, run, dismiss };
}
