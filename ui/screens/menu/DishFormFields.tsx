// The fields of a dish shared by the create drawer and the edit dialog.

import { useId } from "react";
import { Field, Input, Label } from "../../components/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";
import { Separator } from "../../components/Separator";
import { Switch } from "../../components/Switch";
import { AddonEditor } from "./AddonEditor";
import { CategoryIcon } from "../shared/CategoryIcon";
import { DISH_CATEGORIES } from "../shared/categories";
import { ChoiceEditor } from "./ChoiceEditor";
import { IngredientEditor } from "./IngredientEditor";
import { MoneyInput } from "../shared/MoneyInput";
import { centsOf } from "../shared/money";
import { fromCents } from "../../api/money";
import { PhotoField } from "./PhotoField";
import type { DishFormState } from "./useDishForm";
import { usePhotoDiscard } from "./usePhotoDiscard";

export function DishFormFields({
  form,
  patch,
  nameError,
  showAvailability,
}: {
  form: DishFormState;
  patch: (changes: Partial<DishFormState>) => void;
  nameError?: string | null;
  showAvailability: boolean;
}) {
  const id = useId();
  const discard = usePhotoDiscard();
  const photoUrl = form.pendingImage?.url ?? (form.clearImage ? null : form.imageUrl);
  return (
    <div className="flex flex-col gap-4">
      <PhotoField
        purpose="dish"
        label="Foto do prato"
        url={photoUrl}
        onUploaded={(image) => {
          if (form.pendingImage) discard([form.pendingImage.storage_key]);
          patch({ pendingImage: image, clearImage: false });
        }}
        onRemove={() => {
          if (form.pendingImage) discard([form.pendingImage.storage_key]);
          patch({ pendingImage: null, clearImage: Boolean(form.imageUrl || form.imageMediaId) });
        }}
      />
      <Field id={`${id}-name`} label="Nome do prato" error={nameError}>
        <Input
          id={`${id}-name`}
          required
          aria-invalid={nameError ? true : undefined}
          placeholder="Entre com o nome do prato"
          value={form.name}
          onChange={(event) => patch({ name: event.target.value })}
        />
      </Field>
      <div className="flex flex-col gap-1.5">
        <Label htmlFor={`${id}-category`}>Categoria</Label>
        <Select value={form.category} onValueChange={(category) => patch({ category })}>
          <SelectTrigger id={`${id}-category`} aria-label="Categoria">
            <SelectValue placeholder="Selecione a categoria" />
          </SelectTrigger>
          <SelectContent>
            {DISH_CATEGORIES.map((category) => (
              <SelectItem key={category.id} value={category.id}>
                <span className="flex items-center gap-2">
                  <CategoryIcon id={category.id} /> {category.label}
                </span>
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      <div className="grid grid-cols-2 gap-3">
        <Field id={`${id}-price`} label="Preço">
          <MoneyInput
            id={`${id}-price`}
            cents={centsOf(form.price)}
            onCents={(cents) => patch({ price: fromCents(cents) })}
          />
        </Field>
        <Field id={`${id}-cost`} label="Custo">
          <MoneyInput
            id={`${id}-cost`}
            cents={centsOf(form.cost)}
            onCents={(cents) => patch({ cost: fromCents(cents) })}
          />
        </Field>
      </div>
      {showAvailability && (
        <AvailabilityToggle value={form.availability} onChange={(availability) => patch({ availability })} />
      )}
      <Separator />
      <IngredientEditor
        ingredients={form.ingredients}
        onChange={(ingredients) => patch({ ingredients })}
        marked={form.marked}
        onMarkedChange={(marked) => patch({ marked })}
      />
      <Separator />
      <ChoiceEditor groups={form.choiceGroups} onChange={(choiceGroups) => patch({ choiceGroups })} />
      <Separator />
      <AddonEditor groups={form.addonGroups} onChange={(addonGroups) => patch({ addonGroups })} />
    </div>
  );
}

export function AvailabilityToggle({
  value,
  onChange,
}: {
  value: boolean;
  onChange: (value: boolean) => void;
}) {
  const id = useId();
  return (
    <label htmlFor={id} className="flex items-center gap-2 text-sm font-medium">
      <Switch id={id} checked={value} onCheckedChange={onChange} />
      {value ? "No Cardápio" : "Fora do cardápio"}
    </label>
  );
}
