import { useSyncExternalStore } from "react";

/** Whether a media query matches now; false where the page cannot tell (tests, old engines). */
export function useMediaQuery(query: string): boolean {
  return useSyncExternalStore(
    (notify) => {
      if (typeof window === "undefined" || typeof window.matchMedia !== "function") return () => undefined;
      const list = window.matchMedia(query);
      list.addEventListener("change", notify);
      return () => list.removeEventListener("change", notify);
    },
    () =>
      typeof window !== "undefined" &&
      typeof window.matchMedia === "function" &&
      window.matchMedia(query).matches,
    () => false,
  );
}

export const WIDE_QUERY = "(min-width: 1024px)";
export const NARROW_QUERY = "(max-width: 767px)";
