// A stand-in for the desktop app's window.kuvariBridge. Every command a test
// did not plan for is recorded and rejected, and assertNoUnexpectedCalls()
// turns it into a test failure even when the code under test swallowed it.
// Log lines (`app_log`) are no calls a test plans for: they are kept apart in
// `logLines`, unless the test gives a handler of its own.

import type { NativeArgs } from "../../native/bridge";

export type Handler = (args: NativeArgs) => unknown;

export interface FakeBridge {
  calls: { command: string; args: NativeArgs }[];
  logLines: NativeArgs[];
  unexpected: string[];
  handlers: Record<string, Handler>;
  callsOf(command: string): NativeArgs[];
  assertNoUnexpectedCalls(): void;
  remove(): void;
}

export function installFakeBridge(handlers: Record<string, Handler> = {}): FakeBridge {
  const bridge: FakeBridge = {
    calls: [],
    logLines: [],
    unexpected: [],
    handlers: { ...handlers },
    callsOf: (command) => bridge.calls.filter((call) => call.command === command).map((call) => call.args),
    assertNoUnexpectedCalls() {
      if (bridge.unexpected.length > 0) {
        throw new Error(`unexpected native calls: ${bridge.unexpected.join(", ")}`);
      }
    },
    remove() {
      delete window.kuvariBridge;
    },
  };
  window.kuvariBridge = {
    invoke: async (command: string, args: NativeArgs = {}) => {
      if (command === "app_log" && !bridge.handlers[command]) {
        bridge.logLines.push(args);
        return null;
      }
      bridge.calls.push({ command, args });
      const handler = bridge.handlers[command];
      if (!handler) {
        bridge.unexpected.push(command);
        throw new Error(`fake bridge: unexpected command ${command}`);
      }
      return handler(args);
    },
  };
  return bridge;
}

/** A handler that rejects the way the native side does: with the raw value. */
export const rejectWith =
  (value: unknown): Handler =>
  () =>
    Promise.reject(value);

/** A promise whose settling the test controls. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
