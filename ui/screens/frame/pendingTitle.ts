// While the window is not focused, its title starts with the number of pending orders ("(3) "),
// so that a new order is noticed without the tone too.

import { useEffect, useState } from "react";

const COUNT_PREFIX = /^\(\d+\) /;

export function titleWithPending(title: string, pending: number): string {
  const base = title.replace(COUNT_PREFIX, "");
  return pending > 0 ? `(${pending}) ${base}` : base;
}

function useWindowFocused(): boolean {
  const [focused, setFocused] = useState(() => document.hasFocus());
  useEffect(() => {
    const onFocus = () => setFocused(true);
    const onBlur = () => setFocused(false);
    window.addEventListener("focus", onFocus);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("blur", onBlur);
    };
  }, []);
  return focused;
}

export function usePendingWindowTitle(pending: number): void {
  const focused = useWindowFocused();
  const shown = focused ? 0 : pending;
  useEffect(() => {
    const apply = () => {
      const wanted = titleWithPending(document.title, shown);
      if (document.title !== wanted) document.title = wanted;
    };
    apply();
    // Pages set their own titles: keep the count in front of whatever they set.
    const observer = new MutationObserver(apply);
    observer.observe(document.head, { subtree: true, childList: true, characterData: true });
    return () => {
      observer.disconnect();
      document.title = titleWithPending(document.title, 0);
    };
  }, [shown]);
}
