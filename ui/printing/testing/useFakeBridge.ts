// The fake bridge's life in a test file: a test installs the bridges it needs, and after each test
// every one of them is checked for calls nobody planned, then taken off the window.

import { afterEach } from "vitest";
import { installFakeBridge, type FakeBridge, type Handler } from "./fakeBridge";

export function useFakeBridge(): { install(handlers?: Record<string, Handler>): FakeBridge } {
  const installed: FakeBridge[] = [];
  afterEach(() => {
    const bridges = installed.splice(0);
    try {
      for (const bridge of bridges) bridge.assertNoUnexpectedCalls();
    } finally {
      for (const bridge of bridges) bridge.remove();
    }
  });
  return {
    install(handlers) {
      const bridge = installFakeBridge(handlers);
      installed.push(bridge);
      return bridge;
    },
  };
}
