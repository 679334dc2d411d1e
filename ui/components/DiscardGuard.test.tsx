import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Button } from "./Button";
import { Dialog, DialogContent, DialogTitle } from "./Dialog";
import { DISCARD_TITLE, DiscardChangesConfirm, useDiscardGuard } from "./DiscardGuard";
import { clickOutside } from "./testing/clickOutside";

const closed = vi.fn();

function Form({ dirty, busy = false }: { dirty: boolean; busy?: boolean }) {
  const [open, setOpen] = useState(true);
  const guard = useDiscardGuard(
    dirty,
    () => {
      closed();
      setOpen(false);
    },
    busy,
  );
  return (
    <>
      <Dialog open={open} onOpenChange={guard.onOpenChange}>
        <DialogContent aria-describedby={undefined} onEscapeKeyDown={guard.onEscapeKeyDown}>
          <DialogTitle>Formulário</DialogTitle>
          <Button onClick={guard.requestClose}>Cancelar</Button>
          <input aria-label="Lista aberta" role="combobox" aria-expanded aria-controls="nada" />
        </DialogContent>
      </Dialog>
      <DiscardChangesConfirm guard={guard} />
    </>
  );
}

const form = () => screen.queryByRole("dialog", { name: "Formulário" });

// Every way a stray gesture or a deliberate one closes a dialog.
const CLOSERS: [string, () => Promise<unknown>][] = [
  ["Esc", () => userEvent.keyboard("{Escape}")],
  ["a click outside", clickOutside],
  ["the corner X", () => userEvent.click(within(form()!).getByRole("button", { name: "Fechar" }))],
  ["its own close button", () => userEvent.click(screen.getByRole("button", { name: "Cancelar" }))],
];

afterEach(() => vi.clearAllMocks());

describe("closing a form dialog", () => {
  it.each(CLOSERS)("without changes, %s closes it at once", async (_how, close) => {
    render(<Form dirty={false} />);
    await close();
    expect(form()).toBeNull();
    expect(closed).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it.each(CLOSERS)("with changes, %s asks first and keeps the form until discarding", async (_how, close) => {
    render(<Form dirty />);
    const dialog = form()!;
    await close();
    const question = screen.getByRole("alertdialog", { name: DISCARD_TITLE });
    expect(dialog).toBeInTheDocument();
    await userEvent.click(within(question).getByRole("button", { name: "Continuar editando" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(form()).toBeInTheDocument();
    expect(closed).not.toHaveBeenCalled();

    await close();
    await userEvent.click(screen.getByRole("button", { name: "Descartar" }));
    expect(form()).toBeNull();
    expect(closed).toHaveBeenCalledTimes(1);
  });

  it("leaves an Esc meant for an open list to that list, and ignores closing while saving", async () => {
    const { unmount } = render(<Form dirty={false} />);
    screen.getByLabelText("Lista aberta").focus();
    await userEvent.keyboard("{Escape}");
    expect(form()).toBeInTheDocument();
    unmount();

    render(<Form dirty busy />);
    await userEvent.keyboard("{Escape}");
    await userEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(form()).toBeInTheDocument();
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
