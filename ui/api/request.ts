import { buildSettings } from "../config/buildSettings";

export interface ApiRequestOptions {
  method?: string;
  /** Any JSON value; sent serialised when present. */
  body?: unknown;
  headers?: HeadersInit;
  /** Message used when the backend fails without a usable error text. */
  fallbackError?: string;
  /** X-Correlation-ID value; a fresh one is made when absent. */
  correlationId?: string;
}

export const NETWORK_FAILURE_MESSAGE =
  "Não foi possível conectar ao servidor. Verifique a conexão e tente novamente.";
export const SESSION_EXPIRED_MESSAGE = "Sessão expirada ou ausente. Entre novamente para continuar.";
export const FORBIDDEN_MESSAGE = "Você não tem permissão para acessar este restaurante.";
export const GENERIC_FAILURE_MESSAGE = "Falha ao comunicar com o servidor.";
export const TIMED_OUT_MESSAGE = "O servidor não respondeu a tempo. Tente novamente.";
/** A request that has not settled by then is aborted, so that no caller waits for good. */
export const REQUEST_LIMIT_MS = 20_000;

/** A failed backend call; `message` is ready to show to the operator. */
export class ApiError extends Error {
  /** HTTP status, or null when no response arrived. */
  readonly status: number | null;
  readonly body: unknown;

  constructor(message: string, status: number | null, body: unknown = null) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    this.body = body;
  }
}

// The session hands over how to read its current token; until then requests go without one.
let readAccessToken: () => Promise<string | null> = async () => null;

export function setAccessTokenSource(source: () => Promise<string | null>): void {
  readAccessToken = source;
}

const UNPREFIXED = ["/v1/discover", "/v1/webhooks/", "/v1/ops/", "/v1/admin/"];

/** The administration interface lives under /v1/admin/; public and operational paths stay as they are. */
export function rewriteApiPath(path: string): string {
  if (UNPREFIXED.some((prefix) => path.startsWith(prefix))) return path;
  if (path.startsWith("/v1/")) return `/v1/admin/${path.slice("/v1/".length)}`;
  return path;
}

export function apiErrorMessage(body: unknown, fallback?: string): string {
  if (body !== null && typeof body === "object" && !Array.isArray(body)) {
    const error = (body as Record<string, unknown>).error;
    if (typeof error === "string" && error !== "") return error;
  }
  return fallback ?? GENERIC_FAILURE_MESSAGE;
}

function hex(bytes: Uint8Array): string {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/** A random version-4 UUID without dashes: 32 lower-case hexadecimal characters. */
export function newCorrelationId(): string {
  const cryptoApi = globalThis.crypto;
  if (typeof cryptoApi?.randomUUID === "function") return cryptoApi.randomUUID().replace(/-/g, "");
  // randomUUID exists only in secure contexts; a page served over plain http on a LAN address is not one.
  const bytes = new Uint8Array(16);
  cryptoApi.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  return hex(bytes);
}

export function parseBody(text: string): unknown {
  if (text === "") return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

function untilAborted<T>(pending: Promise<T>, signal: AbortSignal): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    signal.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")), { once: true });
    pending.then(resolve, reject);
  });
}

/** The one way the interface calls the backend. Resolves to the parsed body (null when empty or not JSON). */
export function apiRequest<T = unknown>(path: string, options: ApiRequestOptions = {}): Promise<T> {
  return apiRequestText(path, options, (text) => parseBody(text) as T);
}

/**
 * `apiRequest` for a caller that may already hold what an answer stands for (a poll whose list did not
 * change): a successful answer's text goes to `read` unparsed; failures are reported as by `apiRequest`.
 */
export async function apiRequestText<T>(
  path: string,
  options: ApiRequestOptions,
  read: (text: string) => T,
): Promise<T> {
  const headers = new Headers(options.headers);
  const hasBody = options.body !== undefined;
  if (hasBody && !headers.has("Content-Type")) headers.set("Content-Type", "application/json");
  if (!headers.has("X-Correlation-ID")) {
    headers.set("X-Correlation-ID", options.correlationId ?? newCorrelationId());
  }
  let response: Response;
  let text: string;
  // The limit covers reading the session's token too: the sign-in client may be refreshing it
  // over a connection that never answers, and a poll waiting on that would stop for good.
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), REQUEST_LIMIT_MS);
  try {
    const token = await untilAborted(readAccessToken(), abort.signal);
    if (token) headers.set("Authorization", `Bearer ${token}`);
    else headers.delete("Authorization");
    response = await fetch(`${buildSettings.apiBaseUrl}${rewriteApiPath(path)}`, {
      method: options.method ?? "GET",
      headers,
      body: hasBody ? JSON.stringify(options.body) : undefined,
      signal: abort.signal,
    });
    text = await response.text();
  } catch {
    throw new ApiError(abort.signal.aborted ? TIMED_OUT_MESSAGE : NETWORK_FAILURE_MESSAGE, null);
  } finally {
    clearTimeout(timer);
  }
  if (!response.ok) {
    const body = parseBody(text);
    if (response.status === 401) throw new ApiError(SESSION_EXPIRED_MESSAGE, 401, body);
    if (response.status === 403) throw new ApiError(apiErrorMessage(body, FORBIDDEN_MESSAGE), 403, body);
    throw new ApiError(apiErrorMessage(body, options.fallbackError), response.status, body);
  }
  return read(text);
}

/**
 * A successful answer that should hold a record but holds none (empty or not an object) is reported as the
 * operation's failure rather than mapped into an empty record.
 */
export function requireRecord(body: unknown, fallbackError: string): Record<string, unknown> {
  if (body !== null && typeof body === "object" && !Array.isArray(body))
    return body as Record<string, unknown>;
  throw new ApiError(fallbackError, null, body);
}

type OperationOptions = ApiRequestOptions & {
  fallbackError: string;
  /** A list whose answer is not a list fails instead of reading as empty (it must not wipe a screen). */
  strictList?: boolean;
};

/** Calls an operation whose answer is one record and maps it. */
export async function requestRecord<T>(
  path: string,
  options: OperationOptions,
  map: (raw: Record<string, unknown>) => T,
): Promise<T> {
  const body = await apiRequest(path, options);
  return map(requireRecord(body, options.fallbackError));
}

/** Calls an operation whose answer is a list and maps each entry; anything else reads as empty unless strict. */
export async function requestList<T>(
  path: string,
  options: OperationOptions,
  map: (raw: unknown) => T,
): Promise<T[]> {
  const body = await apiRequest(path, options);
  if (Array.isArray(body)) return body.map(map);
  if (options.strictList) throw new ApiError(options.fallbackError, null, body);
  return [];
}
