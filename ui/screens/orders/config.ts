// Periods of the orders loops. Test and benchmark builds may shorten the order poll through
// VITE_ORDERS_POLL_MS or `window.kuvariRuntimeConfig.ordersPollMs`.

export const DEFAULT_ORDERS_POLL_MS = 30_000;
export const PRINTER_CHECK_MS = 15_000;
const MIN_POLL_MS = 200;

function parsePeriod(value: unknown): number | null {
  const number = typeof value === "number" ? value : typeof value === "string" ? Number(value.trim()) : NaN;
  if (!Number.isFinite(number) || number <= 0) return null;
  return Math.max(MIN_POLL_MS, Math.round(number));
}

export function resolveOrdersPollMs(runtime: unknown, env: unknown): number {
  return parsePeriod(runtime) ?? parsePeriod(env) ?? DEFAULT_ORDERS_POLL_MS;
}

export function ordersPollMs(): number {
  const runtime =
    typeof window === "undefined"
      ? undefined
      : (window.kuvariRuntimeConfig as Record<string, unknown> | undefined)?.ordersPollMs;
  return resolveOrdersPollMs(runtime, import.meta.env.VITE_ORDERS_POLL_MS);
}
