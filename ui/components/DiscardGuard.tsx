// A form dialog with unsaved work asks before it closes, whatever closes it: the overlay, Esc, the
// corner X or its own close button. Without changes it closes at once, as any dialog.

import { useState } from "react";
import { ConfirmDialog } from "./ConfirmDialog";

export const DISCARD_TITLE = "Descartar alterações?";
export const DISCARD_TEXT = "As alterações feitas aqui ainda não foram salvas e serão perdidas.";

export interface DiscardGuard {
  /** Whether the question is on screen. */
  asking: boolean;
  /** Any close request: asks when there is something to lose. */
  requestClose(): void;
  /** For the dialog's onOpenChange. */
  onOpenChange(open: boolean): void;
  /** For the dialog content's onEscapeKeyDown. */
  onEscapeKeyDown(event: KeyboardEvent): void;
  confirm(): void;
  cancel(): void;
}

// Radix hears Esc on the document before the focused field does: an Esc that closes a list opened
// from a field (a combobox) belongs to that list, not to the dialog.
function closesAnOpenList(event: KeyboardEvent): boolean {
  return event.target instanceof Element && event.target.getAttribute("aria-expanded") === "true";
}

/**
 * `dirty`: something would be lost. `close`: really close (and drop what the form holds).
 * `busy`: a save is running; close requests are ignored meanwhile.
 */
export function useDiscardGuard(dirty: boolean, close: () => void, busy = false): DiscardGuard {
  const [asking, setAsking] = useState(false);
  const requestClose = () => {
    if (busy) return;
    if (dirty) setAsking(true);
    else close();
  };
  return {
    asking,
    requestClose,
    onOpenChange: (open) => {
      if (!open) requestClose();
    },
    onEscapeKeyDown: (event) => {
      if (closesAnOpenList(event)) event.preventDefault();
    },
    confirm: () => {
      setAsking(false);
      close();
    },
    cancel: () => setAsking(false),
  };
}

export function DiscardChangesConfirm({ guard }: { guard: DiscardGuard }) {
  return (
    <ConfirmDialog
      open={guard.asking}
      onOpenChange={(open) => !open && guard.cancel()}
      onConfirm={guard.confirm}
      title={DISCARD_TITLE}
      description={DISCARD_TEXT}
      confirmLabel="Descartar"
      cancelLabel="Continuar editando"
      destructive
    />
  );
}
