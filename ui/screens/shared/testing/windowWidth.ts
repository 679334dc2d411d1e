// A window whose width the test sets. `window.matchMedia` answers the width queries against it,
// and a new width tells every listener, as a browser does when its window is resized.

import { act } from "@testing-library/react";

export interface FakeWindowWidth {
  resize(width: number): void;
  restore(): void;
}

export function fakeWindowWidth(initial: number): FakeWindowWidth {
  let width = initial;
  const listeners = new Set<() => void>();
  const matches = (query: string) => {
    const rules = [...query.matchAll(/\((min|max)-width:\s*(\d+)px\)/g)];
    if (rules.length === 0) throw new Error(`fake window: no width in the media query ${query}`);
    return rules.every(([, kind, pixels]) =>
      kind === "min" ? width >= Number(pixels) : width <= Number(pixels),
    );
  };
  const listen = (_type: string, listener: EventListenerOrEventListenerObject) =>
    listeners.add(listener as () => void);
  const stop = (_type: string, listener: EventListenerOrEventListenerObject) =>
    listeners.delete(listener as () => void);
  const had = Object.prototype.hasOwnProperty.call(window, "matchMedia");
  const original = window.matchMedia;
  window.matchMedia = (query: string) =>
    ({
      media: query,
      get matches() {
        return matches(query);
      },
      onchange: null,
      addEventListener: listen,
      removeEventListener: stop,
      addListener: (listener: () => void) => listeners.add(listener),
      removeListener: (listener: () => void) => listeners.delete(listener),
      dispatchEvent: () => false,
    }) as unknown as MediaQueryList;
  return {
    resize(next) {
      width = next;
      act(() => listeners.forEach((listener) => listener()));
    },
    restore() {
      if (had) window.matchMedia = original;
      else delete (window as { matchMedia?: unknown }).matchMedia;
    },
  };
}
