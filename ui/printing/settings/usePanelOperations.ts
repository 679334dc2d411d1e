// The common frame of a printer panel: read on opening, then operations that
// mark what is busy, clear the notice, run, read again and show a failure.
// One operation at a time: a second one asked for while another runs is dropped.
// `read` and `apply` must be stable; answers of superseded reads are dropped.

import { useCallback, useEffect, useRef, useState } from "react";
import { toError } from "../../components/errorMessage";
import { testTicket, type TestTicket } from "./TestTicketPreview";

export function usePanelOperations<T>(
  read: () => Promise<T>,
  apply: (value: T) => void,
  loadFallback: string,
) {
  const [busy, setBusy] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  // Which operation failed last, so a panel can point at its device.
  const [failure, setFailure] = useState<{ marker: string; message: string } | null>(null);
  const [tested, setTested] = useState<TestTicket | null>(null);
  const alive = useRef(true);
  const readSeq = useRef(0);
  // Set at once, so that a second click before the panel re-rendered disabled finds it.
  const running = useRef(false);

  useEffect(() => {
    alive.current = true;
    const seq = ++readSeq.current;
    read()
      .then((value) => alive.current && seq === readSeq.current && apply(value))
      .catch((reason: unknown) => alive.current && setError(toError(reason, loadFallback).message));
    return () => {
      alive.current = false;
    };
  }, [read, apply, loadFallback]);

  const reload = useCallback(async () => {
    const seq = ++readSeq.current;
    const value = await read();
    if (alive.current && seq === readSeq.current) apply(value);
  }, [read, apply]);

  /** Runs one operation; the text it returns, if any, becomes the notice. */
  const run = useCallback(
    async (marker: string, fallback: string, work: () => Promise<string | null | void>) => {
      if (running.current) return;
      running.current = true;
      setBusy(marker);
      setNotice(null);
      setError(null);
      setFailure(null);
      setTested(null);
      try {
        const text = await work();
        if (alive.current && text) setNotice(text);
        await reload();
      } catch (reason) {
        if (alive.current) {
          const message = toError(reason, fallback).message;
          setError(message);
          setFailure({ marker, message });
        }
      } finally {
        running.current = false;
        if (alive.current) setBusy(null);
      }
    },
    [reload],
  );

  const isRunning = useCallback(() => running.current, []);

  /** Sends the sample ticket at this width; its preview stays beside the result until the next operation. */
  const runTest = useCallback(
    (
      marker: string,
      fallback: string,
      paperWidth: number,
      send: (bytes: Uint8Array) => Promise<string | null | void>,
    ) =>
      run(marker, fallback, async () => {
        const ticket = testTicket(paperWidth);
        if (alive.current) setTested(ticket);
        return send(ticket.bytes);
      }),
    [run],
  );

  return { busy, notice, error, failure, tested, setError, run, runTest, isRunning };
}
