import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { startPolling, usePolling } from "./polling";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A task whose every call waits for the test to settle it. */
function controlledTask<T>() {
  const calls: Deferred<T>[] = [];
  const task = vi.fn(() => {
    const call = deferred<T>();
    calls.push(call);
    return call.promise;
  });
  return { task, calls };
}

function setVisibility(state: "visible" | "hidden") {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
  document.dispatchEvent(new Event("visibilitychange"));
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  setVisibility("visible");
});

describe("startPolling", () => {
  it("runs at once when asked, then once per period", async () => {
    const task = vi.fn().mockResolvedValue("ok");
    const loop = startPolling({ periodMs: 10_000, task, immediate: true });
    expect(task).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(9_999);
    expect(task).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(task).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(task).toHaveBeenCalledTimes(4);
    loop.stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(task).toHaveBeenCalledTimes(4);
  });

  it("waits for the first period without immediate start", async () => {
    const task = vi.fn().mockResolvedValue("ok");
    const loop = startPolling({ periodMs: 30_000, task });
    expect(task).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(task).toHaveBeenCalledTimes(1);
    loop.stop();
  });

  it("never overlaps a slow run and does not make up skipped ticks", async () => {
    const { task, calls } = controlledTask<string>();
    const onResult = vi.fn();
    const loop = startPolling({ periodMs: 10_000, task, onResult, immediate: true });
    await vi.advanceTimersByTimeAsync(35_000);
    expect(task).toHaveBeenCalledTimes(1);
    calls[0].resolve("slow");
    await vi.advanceTimersByTimeAsync(0);
    expect(onResult).toHaveBeenCalledWith("slow");
    expect(task).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(task).toHaveBeenCalledTimes(2);
    loop.stop();
  });

  it("runs when the window becomes visible, only if asked to", async () => {
    const watched = vi.fn().mockResolvedValue(1);
    const unwatched = vi.fn().mockResolvedValue(1);
    const a = startPolling({ periodMs: 30_000, task: watched, runWhenVisible: true });
    const b = startPolling({ periodMs: 30_000, task: unwatched });
    setVisibility("hidden");
    expect(watched).not.toHaveBeenCalled();
    setVisibility("visible");
    expect(watched).toHaveBeenCalledTimes(1);
    expect(unwatched).not.toHaveBeenCalled();
    a.stop();
    setVisibility("hidden");
    setVisibility("visible");
    expect(watched).toHaveBeenCalledTimes(1);
    b.stop();
  });

  it("drops answers and failures that arrive after the loop stopped", async () => {
    const { task, calls } = controlledTask<string>();
    const onResult = vi.fn();
    const onError = vi.fn();
    const loop = startPolling({ periodMs: 10_000, task, onResult, onError, immediate: true });
    loop.stop();
    calls[0].resolve("late");
    await vi.advanceTimersByTimeAsync(0);
    expect(onResult).not.toHaveBeenCalled();

    const second = startPolling({ periodMs: 10_000, task, onResult, onError, immediate: true });
    second.stop();
    calls[1].reject(new Error("late failure"));
    await vi.advanceTimersByTimeAsync(0);
    expect(onError).not.toHaveBeenCalled();
  });

  it("reports a failure and tries again on the next tick", async () => {
    const task = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValue("back");
    const onResult = vi.fn();
    const onError = vi.fn();
    const loop = startPolling({ periodMs: 10_000, task, onResult, onError, immediate: true });
    await vi.advanceTimersByTimeAsync(0);
    expect(onError).toHaveBeenCalledWith(expect.objectContaining({ message: "offline" }));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(onResult).toHaveBeenCalledWith("back");
    loop.stop();
  });

  it("applies the in-flight rule to manual runs", async () => {
    const { task, calls } = controlledTask<string>();
    const loop = startPolling({ periodMs: 30_000, task });
    loop.runNow();
    loop.runNow();
    expect(task).toHaveBeenCalledTimes(1);
    calls[0].resolve("done");
    await vi.advanceTimersByTimeAsync(0);
    loop.runNow();
    expect(task).toHaveBeenCalledTimes(2);
    loop.stop();
  });

  it("runs a queued run once after the one in flight, whatever its outcome, and not after a stop", async () => {
    const { task, calls } = controlledTask<string>();
    const onError = vi.fn();
    const loop = startPolling({ periodMs: 30_000, task, onError });
    loop.runSoon();
    expect(task).toHaveBeenCalledTimes(1);
    loop.runSoon();
    loop.runSoon();
    expect(task).toHaveBeenCalledTimes(1);
    calls[0].reject(new Error("offline"));
    await vi.advanceTimersByTimeAsync(0);
    expect(task).toHaveBeenCalledTimes(2);
    calls[1].resolve("done");
    await vi.advanceTimersByTimeAsync(0);
    expect(task).toHaveBeenCalledTimes(2);

    loop.runNow();
    loop.runSoon();
    loop.stop();
    calls[2].resolve("late");
    await vi.advanceTimersByTimeAsync(0);
    expect(task).toHaveBeenCalledTimes(3);
  });
});

describe("usePolling", () => {
  it("restarts on a new loop key and ignores the old loop's late answer", async () => {
    const { task, calls } = controlledTask<string>();
    const seen: string[] = [];
    const { rerender, unmount } = renderHook(
      ({ key }: { key: string }) =>
        usePolling({
          enabled: true,
          loopKey: key,
          periodMs: 10_000,
          immediate: true,
          task,
          onResult: (value) => seen.push(`${key}:${value}`),
        }),
      { initialProps: { key: "r1" } },
    );
    expect(task).toHaveBeenCalledTimes(1);
    rerender({ key: "r2" });
    expect(task).toHaveBeenCalledTimes(2);
    await act(async () => {
      calls[0].resolve("old");
      calls[1].resolve("new");
    });
    expect(seen).toEqual(["r2:new"]);
    unmount();
  });

  it("does nothing while disabled and uses the newest callbacks without restarting", async () => {
    const task = vi.fn().mockResolvedValue("v");
    const first = vi.fn();
    const second = vi.fn();
    const { rerender, unmount } = renderHook(
      ({ enabled, onResult }: { enabled: boolean; onResult: (v: string) => void }) =>
        usePolling({ enabled, periodMs: 10_000, immediate: true, task, onResult }),
      { initialProps: { enabled: false, onResult: first } },
    );
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(task).not.toHaveBeenCalled();
    rerender({ enabled: true, onResult: first });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(first).toHaveBeenCalledTimes(1);
    rerender({ enabled: true, onResult: second });
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(task).toHaveBeenCalledTimes(2);
    expect(second).toHaveBeenCalledTimes(1);
    expect(first).toHaveBeenCalledTimes(1);
    unmount();
  });
});
