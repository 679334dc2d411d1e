// The page reaches the desktop app through one global installed by the app:
// window.kuvariBridge.invoke(command, args) → Promise. In a plain browser the
// global is absent and every native feature reports itself unavailable.

export type NativeArgs = Record<string, unknown>;

interface KuvariBridge {
  invoke(command: string, args?: NativeArgs): Promise<unknown>;
}

declare global {
  interface Window {
    kuvariBridge?: KuvariBridge;
  }
}

export function hasNativeBridge(): boolean {
  return typeof window !== "undefined" && typeof window.kuvariBridge?.invoke === "function";
}

export class NativeUnavailableError extends Error {
  constructor() {
    super("Recurso disponível apenas no aplicativo para computador.");
    this.name = "NativeUnavailableError";
  }
}

/** Longer than any command's own waits (a Bluetooth connect may take tens of seconds). */
export const NATIVE_LIMIT_MS = 120_000;
export const NATIVE_TIMED_OUT = "O aplicativo não respondeu a tempo. Tente novamente.";

function withinLimit<T>(pending: Promise<T>): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(NATIVE_TIMED_OUT)), NATIVE_LIMIT_MS);
  });
  return Promise.race([pending, limit]).finally(() => clearTimeout(timer));
}

// Rejects with an Error whose message is the command's own error text.
export async function invokeNative<T>(command: string, args: NativeArgs = {}): Promise<T> {
  const bridge = window.kuvariBridge;
  if (!bridge) throw new NativeUnavailableError();
  try {
    return (await withinLimit(bridge.invoke(command, args))) as T;
  } catch (error) {
    if (error instanceof Error) throw error;
    throw new Error(typeof error === "string" ? error : String(error), { cause: error });
  }
}
