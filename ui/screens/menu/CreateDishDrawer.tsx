// "Criar Pratos": a new dish saved as a draft or published at once. Closing a filled form asks
// first; closing without saving discards every photo the form uploaded, in one request.

import { useState } from "react";
import { Plus } from "lucide-react";
import { useAsyncAction } from "../../components/asyncAction";
import { Button } from "../../components/Button";
import { DiscardChangesConfirm, useDiscardGuard } from "../../components/DiscardGuard";
import {
  Drawer,
  DrawerContent,
  DrawerDescription,
  DrawerFooter,
  DrawerHeader,
  DrawerTitle,
} from "../../components/Drawer";
import { ActionFailureAlert } from "../../components/ErrorAlert";
import { Spinner } from "../../components/Spinner";
import type { DishStatus } from "../../api/types";
import { DishFormFields } from "./DishFormFields";
import { useDishes } from "./DishesProvider";
import { blankForm, createInput, formPendingKeys, useDishForm } from "./useDishForm";
import { useGuardedSave } from "./useGuardedSave";
import { usePhotoDiscard } from "./usePhotoDiscard";
import { ZeroPriceConfirm } from "./ZeroPriceConfirm";

export const NAME_REQUIRED = "Informe o nome do prato.";

export function CreateDishDrawer() {
  const { createDish } = useDishes();
  const discard = usePhotoDiscard();
  const [open, setOpen] = useState(false);
  const action = useAsyncAction("Falha ao criar o prato.");
  const [nameError, setNameError] = useState<string | null>(null);
  const { form, patch, reset, changed } = useDishForm(blankForm);

  const close = () => {
    discard(formPendingKeys(form));
    reset(blankForm());
    setNameError(null);
    setOpen(false);
  };

  const guarded = useGuardedSave(async (status: DishStatus) => {
    await action.run(async () => {
      await createDish(createInput(form, status));
      reset(blankForm());
      setOpen(false);
    });
  });

  const attempt = (status: DishStatus) => {
    if (form.name.trim() === "") {
      setNameError(NAME_REQUIRED);
      return;
    }
    setNameError(null);
    guarded.attempt(status, form.price);
  };
  const guard = useDiscardGuard(changed, close, guarded.saving);

  return (
    <>
      <Button onClick={() => setOpen(true)}>
        <Plus /> Adicionar Prato
      </Button>
      <Drawer open={open} onOpenChange={(next) => (next ? setOpen(true) : guard.requestClose())}>
        <DrawerContent
          className="sm:max-w-4xl"
          aria-describedby={undefined}
          onEscapeKeyDown={guard.onEscapeKeyDown}
        >
          <DrawerHeader>
            <DrawerTitle>Criar Pratos</DrawerTitle>
            <DrawerDescription className="sr-only">Novo prato do cardápio</DrawerDescription>
          </DrawerHeader>
          <DishFormFields form={form} patch={patch} nameError={nameError} showAvailability />
          <DrawerFooter>
            <Button variant="outline" disabled={guarded.saving} onClick={guard.requestClose}>
              Fechar
            </Button>
            <Button variant="secondary" disabled={guarded.saving} onClick={() => attempt("draft")}>
              Salvar rascunho
            </Button>
            <Button disabled={guarded.saving} onClick={() => attempt("published")}>
              {guarded.saving && <Spinner />}
              Publicar
            </Button>
          </DrawerFooter>
        </DrawerContent>
      </Drawer>
      <DiscardChangesConfirm guard={guard} />
      <ZeroPriceConfirm open={guarded.asking} onConfirm={guarded.confirm} onCancel={guarded.cancel} />
      <ActionFailureAlert action={action} title="Não foi possível criar" />
    </>
  );
}
