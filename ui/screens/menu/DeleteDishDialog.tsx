// Deleting a dish asks for its exact name.

import { errorMessage } from "../../components/error-message";
import { useState } from "react";
import { Trash2 } from "lucide-react";
import type { Dish } from "../../api/types";
import { Button } from "../../components/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../components/dialog";
import { Spinner } from "../../components/spinner";
import { ErrorAlert } from "../../components/error-alert";
import { Input, Label } from "../../components/input";
import { useDishes } from "./DishesProvider";

export function DeleteDishButton({ dish }: { dish: Dish }) {
  const { removeDish } = useDishes();
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  // A stored name may carry spaces around it that nobody can see, let alone type.
  const name = dish.name.trim();
  const matches = typed.trim() === name;

  const confirm = async () => {
    if (!matches) return;
    setBusy(true);
    try {
      await removeDish(dish.id);
      setOpen(false);
    } catch (error) {
      setFailure(errorMessage(error, "Falha ao excluir o prato."));
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <Button
        variant="ghost"
        size="icon-sm"
        onClick={() => {
          setTyped("");
          setOpen(true);
        }}
      >
        <Trash2 />
        <span className="sr-only">Excluir prato</span>
      </Button>
      <Dialog open={open} onOpenChange={(next) => !busy && setOpen(next)}>
        <DialogContent role="alertdialog" className="max-w-md">
          <DialogHeader>
            <DialogTitle>Excluir prato</DialogTitle>
            <DialogDescription>
              {`Esta ação é permanente. O prato ${name} e seus ingredientes serão removidos do cardápio.`}
            </DialogDescription>
          </DialogHeader>
          <div className="flex flex-col gap-1.5">
            <Label htmlFor={`delete-${dish.id}`}>{`Digite ${name} para confirmar`}</Label>
            <Input
              id={`delete-${dish.id}`}
              placeholder={name}
              value={typed}
              onChange={(event) => setTyped(event.target.value)}
            />
          </div>
          <DialogFooter>
            <Button variant="outline" disabled={busy} onClick={() => setOpen(false)}>
              Cancelar
            </Button>
            <Button variant="destructive" disabled={!matches || busy} onClick={() => void confirm()}>
              {busy && <Spinner />}
              Excluir definitivamente
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <ErrorAlert
        open={failure !== null}
        onOpenChange={(next) => !next && setFailure(null)}
        title="Não foi possível excluir"
        description={failure}
      />
    </>
  );
}
