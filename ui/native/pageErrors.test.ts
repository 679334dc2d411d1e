import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../printing/testing/fakeBridge";
import { logToApp } from "./appLog";
import { logPageErrors, MAX_DISTINCT_PAGE_ERRORS } from "./pageErrors";

let bridge: FakeBridge | null = null;
let stop: (() => void) | null = null;

afterEach(() => {
  stop?.();
  stop = null;
  bridge?.assertNoUnexpectedCalls();
  bridge?.remove();
  bridge = null;
});

const rejection = (reason: unknown) => {
  const event = new Event("unhandledrejection") as Event & { reason: unknown };
  event.reason = reason;
  return event;
};

describe("page errors in the app's log", () => {
  it("logs uncaught errors and rejections once each, through the bridge", async () => {
    bridge = installFakeBridge();
    stop = logPageErrors(window);
    const failure = new TypeError("x is undefined");
    window.dispatchEvent(
      new ErrorEvent("error", {
        message: "Uncaught",
        error: failure,
        filename: "kuvari://app/index.js",
        lineno: 3,
        colno: 9,
      }),
    );
    window.dispatchEvent(
      new ErrorEvent("error", {
        message: "Uncaught",
        error: failure,
        filename: "kuvari://app/index.js",
        lineno: 3,
        colno: 9,
      }),
    );
    window.dispatchEvent(rejection("Sem conexão"));
    window.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    await Promise.resolve();
    const messages = bridge.logLines.map((line) => line.message as string);
    expect(bridge.logLines.every((line) => line.tag === "page" && line.level === "error")).toBe(true);
    expect(messages).toHaveLength(3);
    expect(messages[0]).toMatch(/^TypeError: x is undefined/);
    expect(messages[0]).toMatch(/\(kuvari:\/\/app\/index\.js:3:9\)$/);
    expect(messages[1]).toBe("promessa rejeitada: Sem conexão");
    expect(messages[2]).toBe("Script error.");
  });

  it("stops after a bounded number of distinct errors and when asked", () => {
    const lines: string[] = [];
    stop = logPageErrors(window, (_tag, message) => lines.push(message));
    for (let i = 0; i < MAX_DISTINCT_PAGE_ERRORS + 20; i++) window.dispatchEvent(rejection(`falha ${i}`));
    expect(lines).toHaveLength(MAX_DISTINCT_PAGE_ERRORS);
    stop();
    stop = null;
    window.dispatchEvent(rejection("depois"));
    expect(lines).toHaveLength(MAX_DISTINCT_PAGE_ERRORS);
  });

  it("does nothing without the desktop app, and a refusing app costs the caller nothing", async () => {
    expect(() => logToApp("page", "sem app")).not.toThrow();
    bridge = installFakeBridge({ app_log: () => Promise.reject("Chamada inválida.") });
    expect(() => logToApp("Página", "tag recusada")).not.toThrow();
    await Promise.resolve();
    expect(bridge.callsOf("app_log")).toEqual([{ tag: "Página", message: "tag recusada", level: "info" }]);
  });
});
