// At start-up the printers this computer used last are connected again (serial and Bluetooth).
// Until that settles, "is there a kitchen printer?" would answer no, and the orders of the board's
// first poll would be accepted with their tickets unprinted: the readiness check waits for it.

const STARTUP_WAIT_LIMIT_MS = 10_000;

const inFlight = new Set<Promise<void>>();

/** Holds the readiness check until `work` settles; returns `work`. */
export function holdReadinessUntil<T>(work: Promise<T>): Promise<T> {
  const settled = work.then(
    () => undefined,
    () => undefined,
  );
  inFlight.add(settled);
  void settled.then(() => inFlight.delete(settled));
  return work;
}

/** A hold released by hand: for work that starts later than its registration. */
export function holdReadiness(): () => void {
  let release = () => {};
  void holdReadinessUntil(new Promise<void>((resolve) => (release = resolve)));
  return release;
}

/** Resolves once the start-up reconnections settled, or after a bound. */
export async function startupReconnectsSettled(limitMs = STARTUP_WAIT_LIMIT_MS): Promise<void> {
  if (inFlight.size === 0) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const bound = new Promise<void>((resolve) => (timer = setTimeout(resolve, limitMs)));
  await Promise.race([Promise.all([...inFlight]), bound]);
  clearTimeout(timer);
}
