// Fields every ingredient and option shares: name, quantity, unit and extra price, and its photo.

import { useId } from "react";
import { Input, Label } from "../../components/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";
import type { PendingImage } from "../../api/types";
import { UNITS } from "./units";
import type { PhotoState } from "./draft";
import { MoneyInput } from "../shared/MoneyInput";
import { centsOf } from "../shared/money";
import { fromCents } from "../../api/money";
import { PhotoField } from "./PhotoField";
import { shownPhotoUrl, withoutPhoto, withUploadedPhoto } from "./photoState";
import { usePhotoDiscard } from "./usePhotoDiscard";

export interface Measure {
  name: string;
  amount: number;
  unit: string;
  additionalPrice: number;
}

export function NameField({
  value,
  placeholder,
  onChange,
}: {
  value: string;
  placeholder: string;
  onChange: (name: string) => void;
}) {
  const id = useId();
  return (
    <div className="flex min-w-40 flex-1 flex-col gap-1">
      <Label htmlFor={id}>Nome</Label>
      <Input
        id={id}
        value={value}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}

export function MeasureFields({
  value,
  onChange,
}: {
  value: Measure;
  onChange: (patch: Partial<Measure>) => void;
}) {
  const id = useId();
  return (
    <div className="flex flex-wrap items-end gap-2">
      <div className="flex w-20 flex-col gap-1">
        <Label htmlFor={`${id}-qty`}>Qtd.</Label>
        <Input
          id={`${id}-qty`}
          type="number"
          min={0}
          step="any"
          value={value.amount}
          onChange={(event) => onChange({ amount: Number(event.target.value) })}
        />
      </div>
      <div className="flex w-24 flex-col gap-1">
        <Label htmlFor={`${id}-unit`}>Unidade</Label>
        <Select value={value.unit} onValueChange={(unit) => onChange({ unit })}>
          <SelectTrigger id={`${id}-unit`} aria-label="Unidade">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {UNITS.map((unit) => (
              <SelectItem key={unit} value={unit}>
                {unit}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      <div className="flex w-32 flex-col gap-1">
        <Label htmlFor={`${id}-price`}>Preço</Label>
        <MoneyInput
          id={`${id}-price`}
          cents={centsOf(value.additionalPrice)}
          onCents={(cents) => onChange({ additionalPrice: fromCents(cents) })}
        />
      </div>
    </div>
  );
}

export type PhotoEntry = PhotoState & { id: string; imageUrl: string | null; imageMediaId: string | null };

/**
 * The compact photo of an entry. Changes go through `update` against the newest entry, so that an
 * upload finishing later keeps whatever was edited meanwhile; a replaced or removed pending photo is
 * discarded at once.
 */
export function EntryPhoto<T extends PhotoEntry>({
  entry,
  current,
  update,
}: {
  entry: T;
  /** The newest copy of the entry, or null when it is gone. */
  current: () => T | null;
  update: (id: string, next: T) => void;
}) {
  const discard = usePhotoDiscard();
  const apply = (change: (latest: T) => { entry: T; discard: string | null }, orphan?: PendingImage) => {
    const latest = current();
    if (!latest) {
      if (orphan) discard([orphan.storage_key]);
      return;
    }
    const result = change(latest);
    if (result.discard) discard([result.discard]);
    update(latest.id, result.entry);
  };
  return (
    <PhotoField
      compact
      purpose="ingredient"
      url={shownPhotoUrl(entry)}
      onUploaded={(image) => apply((latest) => withUploadedPhoto(latest, image), image)}
      onRemove={() => apply((latest) => withoutPhoto(latest))}
    />
  );
}
