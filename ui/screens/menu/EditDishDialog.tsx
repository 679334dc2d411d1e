// Editing a saved dish. The form is filled from the dish each time it opens; closing with changes
// asks first, and closing without saving discards the photos uploaded meanwhile, never the saved ones.

import { useState } from "react";
import { Pencil } from "lucide-react";
import { useAsyncAction } from "../../components/asyncAction";
import { Button } from "../../components/Button";
import { DiscardChangesConfirm, useDiscardGuard } from "../../components/DiscardGuard";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../components/Dialog";
import { ActionFailureAlert } from "../../components/ErrorAlert";
import { Spinner } from "../../components/Spinner";
import { Switch } from "../../components/Switch";
import { Hint } from "../../components/Tooltip";
import type { Dish } from "../../api/types";
import { CategoryIcon } from "../shared/CategoryIcon";
import { categoryOf } from "../shared/categories";
import { NAME_REQUIRED } from "./CreateDishDrawer";
import { AvailabilityToggle, DishFormFields } from "./DishFormFields";
import { useDishes } from "./DishesProvider";
import { formOf, formPendingKeys, updateInput, useDishForm } from "./useDishForm";
import { useGuardedSave } from "./useGuardedSave";
import { usePhotoDiscard } from "./usePhotoDiscard";
import { ZeroPriceConfirm } from "./ZeroPriceConfirm";

export function EditDishButton({ dish }: { dish: Dish }) {
  const [open, setOpen] = useState(false);
  if (!categoryOf(dish.category)) return null;
  return (
    <>
      <Hint label="Editar">
        <Button variant="ghost" size="icon-sm" onClick={() => setOpen(true)}>
          <Pencil />
          <span className="sr-only">Editar prato</span>
        </Button>
      </Hint>
      {open && <EditDishDialog dish={dish} onClose={() => setOpen(false)} />}
    </>
  );
}

function EditDishDialog({ dish, onClose }: { dish: Dish; onClose: () => void }) {
  const { updateDish } = useDishes();
  const discard = usePhotoDiscard();
  const { form, patch, changed } = useDishForm(() => formOf(dish));
  const action = useAsyncAction("Falha ao salvar o prato.");
  const [nameError, setNameError] = useState<string | null>(null);
  const category = categoryOf(form.category);

  const guarded = useGuardedSave(async () => {
    await action.run(async () => {
      await updateDish(dish.id, updateInput(form));
      onClose();
    });
  });
  const guard = useDiscardGuard(
    changed,
    () => {
      discard(formPendingKeys(form));
      onClose();
    },
    guarded.saving,
  );
  const save = () => {
    if (form.name.trim() === "") return setNameError(NAME_REQUIRED);
    setNameError(null);
    guarded.attempt(form.status, form.price);
  };

  return (
    <>
      <Dialog open onOpenChange={guard.onOpenChange}>
        <DialogContent className="max-w-5xl" onEscapeKeyDown={guard.onEscapeKeyDown}>
          <DialogHeader>
            <DialogTitle className="flex items-center gap-2">
              {`Prato ${dish.id.slice(0, 8)}`}
              {category && (
                <span className="flex items-center gap-1 text-sm font-normal text-slate-600">
                  <CategoryIcon id={category.id} /> {category.label}
                </span>
              )}
            </DialogTitle>
            <DialogDescription>Detalhes do prato.</DialogDescription>
            <div className="flex flex-wrap gap-4 pt-2">
              <label className="flex items-center gap-2 text-sm font-medium">
                <Switch
                  checked={form.status === "published"}
                  onCheckedChange={(on) => patch({ status: on ? "published" : "draft" })}
                />
                {form.status === "published" ? "Publicado" : "Rascunho"}
              </label>
              <AvailabilityToggle
                value={form.availability}
                onChange={(availability) => patch({ availability })}
              />
            </div>
          </DialogHeader>
          <DishFormFields form={form} patch={patch} nameError={nameError} showAvailability={false} />
          <DialogFooter>
            <Button variant="outline" disabled={guarded.saving} onClick={guard.requestClose}>
              Fechar
            </Button>
            <Button disabled={guarded.saving} onClick={save}>
              {guarded.saving && <Spinner />}
              Salvar
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <DiscardChangesConfirm guard={guard} />
      <ZeroPriceConfirm open={guarded.asking} onConfirm={guarded.confirm} onCancel={guarded.cancel} />
      <ActionFailureAlert action={action} title="Não foi possível salvar" />
    </>
  );
}
