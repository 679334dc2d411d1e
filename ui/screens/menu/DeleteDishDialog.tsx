// Deleting a dish asks for its exact name.

import { useState } from "react";
import { Trash2 } from "lucide-react";
import type { Dish } from "../../api/types";
import { useAsyncAction } from "../../components/asyncAction";
import { Button } from "../../components/Button";
import { ConfirmDialog } from "../../components/ConfirmDialog";
import { ActionFailureAlert } from "../../components/ErrorAlert";
import { Input, Label } from "../../components/Input";
import { useDishes } from "./DishesProvider";

export function DeleteDishButton({ dish }: { dish: Dish }) {
  const { removeDish } = useDishes();
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const action = useAsyncAction("Falha ao excluir o prato.");
  // A stored name may carry spaces around it that nobody can see, let alone type.
  const name = dish.name.trim();
  const matches = typed.trim() === name;

  const confirm = () => {
    if (!matches) return;
    void action.run(async () => {
      await removeDish(dish.id);
      setOpen(false);
    });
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
      <ConfirmDialog
        open={open}
        onOpenChange={setOpen}
        onConfirm={confirm}
        title="Excluir prato"
        description={`Esta ação é permanente. O prato ${name} e seus ingredientes serão removidos do cardápio.`}
        cancelLabel="Cancelar"
        confirmLabel="Excluir definitivamente"
        confirmDisabled={!matches}
        busy={action.busy}
        destructive
      >
        <div className="flex flex-col gap-1.5">
          <Label htmlFor={`delete-${dish.id}`}>{`Digite ${name} para confirmar`}</Label>
          <Input
            id={`delete-${dish.id}`}
            placeholder={name}
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
          />
        </div>
      </ConfirmDialog>
      <ActionFailureAlert action={action} title="Não foi possível excluir" />
    </>
  );
}
