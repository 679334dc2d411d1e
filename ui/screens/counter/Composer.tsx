// "Personalizar": one dish with its choices, add-ons and note, before it goes onto the ticket.

import { useState } from "react";
import { ArrowLeft } from "lucide-react";
import type { Dish } from "../../api/types";
import { formatCurrency } from "../shared/format";
import { formatCents } from "../shared/money";
import { Button } from "../../components/Button";
import { cn } from "../../components/cn";
import { Field, Textarea } from "../../components/Input";
import { groupRule, optionCeiling, shortfall } from "./addonRules";
import { QuantityStepper } from "./QuantityStepper";
import {
  linePriceCents,
  offeredAddonGroups,
  offeredChoiceGroups,
  preselectedChoices,
  type LineDraft,
} from "./orderLines";

export interface ComposerProps {
  dish: Dish;
  onAdd(draft: LineDraft): void;
  onBack(): void;
  onProblem(message: string): void;
}

export function Composer({ dish, onAdd, onBack, onProblem }: ComposerProps) {
  const [choices, setChoices] = useState(() => preselectedChoices(dish));
  const [addons, setAddons] = useState<Record<string, number>>({});
  const [note, setNote] = useState("");
  const choiceGroups = offeredChoiceGroups(dish);
  const addonGroups = offeredAddonGroups(dish);
  const draft: LineDraft = {
    dishId: dish.id,
    quantity: 1,
    note,
    choiceOptionIds: choices,
    addonQuantities: addons,
  };

  const add = () => {
    if (choiceGroups.some((group) => !choices[group.id])) {
      onProblem("Escolha uma opção em cada grupo antes de adicionar.");
      return;
    }
    const missing = shortfall(addonGroups, addons);
    if (missing) {
      onProblem(missing);
      return;
    }
    onAdd(draft);
  };

  return (
    <div className="flex min-h-0 flex-col gap-4" data-testid="composer">
      <div className="flex items-start justify-between gap-2">
        <div>
          <p className="text-xs text-slate-500 uppercase">Personalizar</p>
          <h3 className="font-semibold text-slate-900">{dish.name}</h3>
          <p className="text-sm font-medium text-brand-ink" data-testid="composer-price">
            {formatCents(linePriceCents(draft, dish))}
          </p>
        </div>
        <Button type="button" variant="ghost" size="sm" onClick={onBack}>
          <ArrowLeft />
          Voltar ao cardápio
        </Button>
      </div>
      <div className="flex flex-col gap-4 overflow-y-auto">
        {choiceGroups.map((group) => (
          <fieldset key={group.id} className="flex flex-col gap-2">
            <legend className="mb-1 text-sm font-medium text-slate-800">{group.title}</legend>
            <div className="flex flex-wrap gap-2">
              {group.options.map((option) => (
                <button
                  key={option.id}
                  type="button"
                  aria-pressed={choices[group.id] === option.id}
                  onClick={() => setChoices((current) => ({ ...current, [group.id]: option.id }))}
                  className={cn(
                    "cursor-pointer rounded-md border px-3 py-1.5 text-sm",
                    choices[group.id] === option.id
                      ? "border-brand bg-brand/10 text-brand-ink"
                      : "border-slate-300 text-slate-700 hover:bg-slate-50",
                  )}
                >
                  {option.name}
                  {option.additionalPrice > 0 && ` · +${formatCurrency(option.additionalPrice)}`}
                </button>
              ))}
            </div>
          </fieldset>
        ))}
        {addonGroups.map((group) => (
          <fieldset key={group.id} className="flex flex-col gap-2">
            <legend className="mb-1 text-sm font-medium text-slate-800">
              {group.title}
              {groupRule(group) && (
                <span className="ml-2 text-xs font-normal text-slate-500">{groupRule(group)}</span>
              )}
            </legend>
            {group.options.map((option) => (
              <div key={option.id} className="flex items-center justify-between gap-2 text-sm">
                <span>
                  {option.name}
                  {option.additionalPrice > 0 && (
                    <span className="ml-2 text-slate-500">+{formatCurrency(option.additionalPrice)}</span>
                  )}
                </span>
                <QuantityStepper
                  label={option.name}
                  value={addons[option.id] ?? 0}
                  min={0}
                  max={optionCeiling(group, option.id, addons)}
                  onChange={(value) => setAddons((current) => ({ ...current, [option.id]: value }))}
                />
              </div>
            ))}
          </fieldset>
        ))}
        <Field id="composer-note" label="Observação">
          <Textarea
            id="composer-note"
            placeholder="Ex.: sem cebola, ponto da carne..."
            value={note}
            onChange={(event) => setNote(event.target.value)}
          />
        </Field>
      </div>
      <Button type="button" onClick={add}>
        Adicionar à comanda
      </Button>
    </div>
  );
}
