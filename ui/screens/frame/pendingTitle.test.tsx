import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { titleWithPending, usePendingWindowTitle } from "./pendingTitle";

afterEach(() => {
  vi.restoreAllMocks();
  document.title = "";
});

async function settle() {
  // MutationObserver callbacks run as microtasks.
  await act(async () => undefined);
}

describe("pending orders in the window title", () => {
  it.each([
    ["Kuvari Adm | Painel", 3, "(3) Kuvari Adm | Painel"],
    ["(3) Kuvari Adm | Painel", 5, "(5) Kuvari Adm | Painel"],
    ["(3) Kuvari Adm | Painel", 0, "Kuvari Adm | Painel"],
    ["Kuvari Adm", 0, "Kuvari Adm"],
    ["(sem loja) Kuvari Adm", 2, "(2) (sem loja) Kuvari Adm"],
  ])("%s with %i pending reads %s", (title, pending, shown) => {
    expect(titleWithPending(title, pending)).toBe(shown);
  });

  it("shows the count only while the window is not focused, also over a title set meanwhile", async () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    document.title = "Kuvari Adm | Painel";
    const { rerender, unmount } = renderHook(({ pending }) => usePendingWindowTitle(pending), {
      initialProps: { pending: 2 },
    });
    expect(document.title).toBe("Kuvari Adm | Painel");

    act(() => {
      window.dispatchEvent(new Event("blur"));
    });
    expect(document.title).toBe("(2) Kuvari Adm | Painel");
    rerender({ pending: 4 });
    expect(document.title).toBe("(4) Kuvari Adm | Painel");
    document.title = "Kuvari Adm | Outra";
    await settle();
    expect(document.title).toBe("(4) Kuvari Adm | Outra");

    act(() => {
      window.dispatchEvent(new Event("focus"));
    });
    expect(document.title).toBe("Kuvari Adm | Outra");
    act(() => {
      window.dispatchEvent(new Event("blur"));
    });
    unmount();
    expect(document.title).toBe("Kuvari Adm | Outra");
  });
});
