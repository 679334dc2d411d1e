import { useCallback, useEffect, useRef } from "react";

/*
 * Polling loops of the panel (order list, printer readiness, store status).
 *
 * Contract of one loop:
 * - It runs `task` every `periodMs` from the moment it starts; with `immediate` it also runs once
 *   at start, and with `runWhenVisible` once more whenever the document becomes visible again
 *   (hidden windows keep their timers).
 * - In-flight rule: a run never starts while the previous run of the same loop is still pending;
 *   a tick that finds the loop busy is skipped, not made up later.
 * - Stopping clears the timer and the visibility listener. A run that settles after its loop was
 *   stopped is discarded: neither `onResult` nor `onError` is called.
 * - Failures go to `onError` (by default the console, under the loop's tag); the next tick retries.
 * - `runNow()` asks for an extra run under the same in-flight rule (e.g. a manual reload).
 * - `runSoon()` runs now, or once right after the run in flight settled (a reload must not open a
 *   second request, nor be lost while one is running).
 */

export interface PollingOptions<T> {
  periodMs: number;
  task: () => Promise<T>;
  onResult?: (value: T) => void;
  onError?: (error: unknown) => void;
  immediate?: boolean;
  runWhenVisible?: boolean;
  /** Console tag of the default error report, e.g. "[orders]". */
  tag?: string;
}

export interface PollingLoop {
  stop(): void;
  runNow(): void;
  runSoon(): void;
}

function reportError(tag: string | undefined, error: unknown): void {
  console.warn(tag ?? "[polling]", error);
}

export function startPolling<T>(options: PollingOptions<T>): PollingLoop {
  let stopped = false;
  let inFlight = false;
  let again = false;

  const runQueued = () => {
    if (!again) return;
    again = false;
    run();
  };

  const run = () => {
    if (stopped || inFlight) return;
    inFlight = true;
    let pending: Promise<T>;
    try {
      pending = options.task();
    } catch (error) {
      pending = Promise.reject(error);
    }
    pending.then(
      (value) => {
        inFlight = false;
        if (!stopped) options.onResult?.(value);
        runQueued();
      },
      (error: unknown) => {
        inFlight = false;
        if (!stopped) {
          if (options.onError) options.onError(error);
          else reportError(options.tag, error);
        }
        runQueued();
      },
    );
  };

  const timer = setInterval(run, options.periodMs);
  const onVisibility = () => {
    if (document.visibilityState === "visible") run();
  };
  const watchVisibility = options.runWhenVisible === true && typeof document !== "undefined";
  if (watchVisibility) document.addEventListener("visibilitychange", onVisibility);
  if (options.immediate) run();

  return {
    stop() {
      if (stopped) return;
      stopped = true;
      clearInterval(timer);
      if (watchVisibility) document.removeEventListener("visibilitychange", onVisibility);
    },
    runNow: run,
    runSoon() {
      if (inFlight) again = true;
      else run();
    },
  };
}

export interface UsePollingOptions<T> extends PollingOptions<T> {
  /** The loop runs only while this is true. */
  enabled: boolean;
  /**
   * Identity of what the loop polls (e.g. the restaurant id): a change stops the old loop, whose
   * late answers are then dropped, before the new one starts.
   */
  loopKey?: string | number | null;
}

/**
 * React form of `startPolling`. The newest `task`, `onResult` and `onError` are always used, so
 * callers may pass inline functions without restarting the loop.
 */
export function usePolling<T>(options: UsePollingOptions<T>): { runNow: () => void; runSoon: () => void } {
  const latest = useRef(options);
  const loop = useRef<PollingLoop | null>(null);
  useEffect(() => {
    latest.current = options;
  });

  const { enabled, loopKey, periodMs, immediate, runWhenVisible, tag } = options;
  useEffect(() => {
    if (!enabled) return undefined;
    const current = startPolling<T>({
      periodMs,
      immediate,
      runWhenVisible,
      tag,
      task: () => latest.current.task(),
      onResult: (value) => latest.current.onResult?.(value),
      onError: (error) => {
        const handler = latest.current.onError;
        if (handler) handler(error);
        else reportError(tag, error);
      },
    });
    loop.current = current;
    return () => {
      current.stop();
      if (loop.current === current) loop.current = null;
    };
  }, [enabled, loopKey, periodMs, immediate, runWhenVisible, tag]);

  const runNow = useCallback(() => loop.current?.runNow(), []);
  const runSoon = useCallback(() => loop.current?.runSoon(), []);
  return { runNow, runSoon };
}
