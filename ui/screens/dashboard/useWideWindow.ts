import { useSyncExternalStore } from "react";

const WIDE = "(min-width: 1024px)";

function subscribe(notify: () => void): () => void {
  if (typeof window.matchMedia !== "function") return () => undefined;
  const list = window.matchMedia(WIDE);
  list.addEventListener("change", notify);
  return () => list.removeEventListener("change", notify);
}

/** Whether the window is wide; false where the page cannot tell (tests). */
export function useWideWindow(): boolean {
  return useSyncExternalStore(
    subscribe,
    () => typeof window.matchMedia === "function" && window.matchMedia(WIDE).matches,
    () => false,
  );
}
