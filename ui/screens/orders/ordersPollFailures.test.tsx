import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { REQUEST_LIMIT_MS, SESSION_EXPIRED_MESSAGE, setAccessTokenSource } from "../../api/request";

// The real request layer and polling; only the network, the session and the printer are stand-ins.
const signOut = vi.hoisted(() => ({ run: vi.fn(async () => undefined) }));
vi.mock("../../printing/readiness", () => ({ checkKitchenPrinterConfigured: async () => false }));
vi.mock("./tone", () => ({ playNewOrderTone: () => undefined }));
vi.mock("../../session/signOut", () => ({ signOutAndWipe: signOut.run }));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1" }),
}));
vi.mock("../../session/SessionScopeProvider", () => ({
  useSessionScope: () => ({ authUserId: "u1", ready: true }),
}));

const { OrdersProvider, useOrders } = await import("./OrdersProvider");

const POLL_MS = 1000;
const good = () => new Response(JSON.stringify([{ id: "o1", status: "preparing" }]), { status: 200 });
const hung = (signal?: AbortSignal | null) =>
  new Promise<Response>((_, reject) =>
    signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError"))),
  );

type Answer = (signal?: AbortSignal | null) => Promise<Response>;
const cases: [string, Answer, number][] = [
  ["refused", async () => Promise.reject(new TypeError("fetch failed")), POLL_MS],
  ["never answers", hung, REQUEST_LIMIT_MS + POLL_MS],
  ["401", async () => new Response("{}", { status: 401 }), POLL_MS],
  ["403", async () => new Response('{"error":"proibido"}', { status: 403 }), POLL_MS],
  ["500", async () => new Response("", { status: 500 }), POLL_MS],
  ["bad JSON", async () => new Response("<html>", { status: 200 }), POLL_MS],
];

let answer: Answer = async () => good();
const fetchMock = vi.fn((_url: RequestInfo | URL, init?: RequestInit) => answer(init?.signal));

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 0, 5, 14, 7));
  vi.stubGlobal("fetch", fetchMock);
  window.kuvariRuntimeConfig = { ordersPollMs: POLL_MS } as typeof window.kuvariRuntimeConfig;
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  fetchMock.mockClear();
  signOut.run.mockClear();
  delete window.kuvariRuntimeConfig;
});

async function pass(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe("orders polls failing after a good first load", () => {
  it.each(cases)(
    "%s: notice after two failures, list kept, cleared by the next success",
    async (name, fail, wait) => {
      answer = async () => good();
      const { result } = renderHook(() => useOrders(), {
        wrapper: ({ children }: { children: ReactNode }) => <OrdersProvider>{children}</OrdersProvider>,
      });
      await pass(0);
      expect(result.current.orders.map((order) => order.id)).toEqual(["o1"]);

      answer = fail;
      await pass(wait);
      expect(result.current.connectionNotice).toBeNull();
      await pass(wait);
      const expected =
        name === "401"
          ? SESSION_EXPIRED_MESSAGE
          : "Sem conexão com o servidor desde 14:07 — tentando de novo";
      expect(result.current.connectionNotice).toBe(expected);
      expect(result.current.orders.map((order) => order.id)).toEqual(["o1"]);
      expect(result.current.errorMessage).toBeNull();
      expect(signOut.run).toHaveBeenCalledTimes(name === "401" ? 1 : 0);

      const calls = fetchMock.mock.calls.length;
      answer = async () => good();
      await pass(wait);
      expect(fetchMock.mock.calls.length).toBeGreaterThan(calls);
      expect(result.current.connectionNotice).toBeNull();
    },
  );

  it("a session whose token never comes: the poll gives up in time, the notice shows, polling goes on", async () => {
    answer = async () => good();
    const { result } = renderHook(() => useOrders(), {
      wrapper: ({ children }: { children: ReactNode }) => <OrdersProvider>{children}</OrdersProvider>,
    });
    await pass(0);
    const calls = fetchMock.mock.calls.length;

    setAccessTokenSource(() => new Promise<string | null>(() => undefined));
    await pass(2 * (REQUEST_LIMIT_MS + POLL_MS));
    expect(fetchMock.mock.calls.length).toBe(calls);
    expect(result.current.connectionNotice).toBe("Sem conexão com o servidor desde 14:07 — tentando de novo");

    setAccessTokenSource(async () => null);
    await pass(REQUEST_LIMIT_MS + POLL_MS);
    expect(fetchMock.mock.calls.length).toBeGreaterThan(calls);
    expect(result.current.connectionNotice).toBeNull();
  });
});
