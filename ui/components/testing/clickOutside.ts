import { fireEvent } from "@testing-library/react";

/**
 * A whole click (press and release) on the page around an open dialog, which is what dismisses a
 * Radix dialog. Radix starts listening one task after a layer opens or another closes, so the click
 * waits for that task first.
 */
export async function clickOutside() {
  await new Promise((resolve) => setTimeout(resolve, 0));
  fireEvent.pointerDown(document.body);
  fireEvent.click(document.body);
  // The dismissal runs in a microtask after the click.
  await Promise.resolve();
}
