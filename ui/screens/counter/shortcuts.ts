// Keyboard shortcuts of the counter. Each is shown in its button's title, from the same record the
// key handler reads, so the two cannot drift apart.

import { useEffect, useRef, type KeyboardEvent as ReactKeyboardEvent } from "react";

export interface Shortcut {
  key: string;
  /** Ctrl, or ⌘ on a Mac keyboard. */
  command?: boolean;
  label: string;
}

/** Opens "Novo pedido" from the board. A function key: no browser or system binds it there. */
export const NEW_ORDER_SHORTCUT: Shortcut = { key: "F2", label: "F2" };
/** Launches the ticket from anywhere in the dialog, the note field included. */
export const LAUNCH_SHORTCUT: Shortcut = { key: "Enter", command: true, label: "Ctrl+Enter" };

export function matchesShortcut(event: KeyboardEvent | ReactKeyboardEvent, shortcut: Shortcut): boolean {
  const command = event.ctrlKey || event.metaKey;
  return event.key === shortcut.key && command === Boolean(shortcut.command) && !event.altKey;
}

export function withShortcut(title: string, shortcut: Shortcut): string {
  return `${title} (${shortcut.label})`;
}

/** Runs `action` on the shortcut anywhere in the window, unless a dialog is already open. */
export function useWindowShortcut(shortcut: Shortcut, action: () => void) {
  const latest = useRef(action);
  useEffect(() => {
    latest.current = action;
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || !matchesShortcut(event, shortcut)) return;
      if (document.querySelector('[role="dialog"], [role="alertdialog"]')) return;
      event.preventDefault();
      latest.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [shortcut]);
}

/** A keydown handler for a dialog's content: keys typed in layers above it (a nested dialog) pass. */
export function onShortcut(shortcut: Shortcut, action: () => void) {
  return (event: ReactKeyboardEvent<HTMLElement>) => {
    if (!matchesShortcut(event, shortcut)) return;
    if (!(event.target instanceof Node) || !event.currentTarget.contains(event.target)) return;
    event.preventDefault();
    action();
  };
}
