// The editable cells of one ingredient, shared by the table row and the narrow card.

import { Undo2, X } from "lucide-react";
import { Button } from "../../components/Button";
import { Input } from "../../components/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";
import { AvailabilitySwitches } from "./AvailabilitySwitches";
import { UNITS } from "./units";
import type { EditIngredient } from "./draft";
import { MoneyInput } from "../shared/MoneyInput";
import { centsOf } from "../shared/money";
import { fromCents } from "../../api/money";

export type IngredientPatch = (patch: Partial<EditIngredient>) => void;

export function YesNo({
  label,
  value,
  onChange,
}: {
  label: string;
  value: boolean;
  onChange: (value: boolean) => void;
}) {
  return (
    <Select value={value ? "yes" : "no"} onValueChange={(next) => onChange(next === "yes")}>
      <SelectTrigger aria-label={label} className="h-8 w-20">
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        <SelectItem value="yes">Sim</SelectItem>
        <SelectItem value="no">Não</SelectItem>
      </SelectContent>
    </Select>
  );
}

export function IngredientName({ entry, patch }: { entry: EditIngredient; patch: IngredientPatch }) {
  return (
    <Input
      aria-label="Nome"
      className="h-8 min-w-32"
      value={entry.name}
      placeholder="Nome do ingrediente"
      onChange={(event) => patch({ name: event.target.value })}
    />
  );
}

export function IngredientAmount({ entry, patch }: { entry: EditIngredient; patch: IngredientPatch }) {
  return (
    <Input
      aria-label="Qtd."
      type="number"
      min={0}
      step="any"
      className="h-8 w-20"
      value={entry.amount}
      onChange={(event) => patch({ amount: Number(event.target.value) })}
    />
  );
}

export function IngredientUnit({ entry, patch }: { entry: EditIngredient; patch: IngredientPatch }) {
  return (
    <Select value={entry.unit} onValueChange={(unit) => patch({ unit })}>
      <SelectTrigger aria-label="Unidade" className="h-8 w-20">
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
  );
}

export function IngredientPrice({ entry, patch }: { entry: EditIngredient; patch: IngredientPatch }) {
  return (
    <MoneyInput
      aria-label="Preço"
      className="h-8 w-28"
      cents={centsOf(entry.additionalPrice)}
      onCents={(cents) => patch({ additionalPrice: fromCents(cents) })}
    />
  );
}

export function IngredientSwitches({ entry, patch }: { entry: EditIngredient; patch: IngredientPatch }) {
  return <AvailabilitySwitches value={entry} onChange={patch} />;
}

export function MarkButton({ marked, onToggle }: { marked: boolean; onToggle: () => void }) {
  const label = marked ? "Desfazer remoção" : "Remover ingrediente";
  return (
    <Button variant="ghost" size="icon-sm" title={label} onClick={onToggle}>
      {marked ? <Undo2 /> : <X />}
      <span className="sr-only">{label}</span>
    </Button>
  );
}
