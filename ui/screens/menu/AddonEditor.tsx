// Add-on groups: non-exclusive items with per-item quantities and the group's minimum and maximum.
// Every change of a limit is checked at once; a refused change opens "Limites inválidos" and the
// steppers go back to the stored values.

import { useId, useState, type ReactNode } from "react";
import { Plus, Trash2 } from "lucide-react";
import { Button } from "../../components/button";
import { ErrorAlert } from "../../components/error-alert";
import { Input, Label } from "../../components/input";
import {
  addOption,
  changeGroupMax,
  changeGroupMin,
  changeOption,
  groupMaxRange,
  groupMinRange,
  optionMaxRange,
  optionMinRange,
  type LimitResult,
} from "./addonLimits";
import { AvailabilitySwitches } from "./AvailabilitySwitches";
import { newAddonGroup, pendingKeysOf, type EditAddonGroup, type EditAddonOption } from "./draft";
import { EntryPhoto, MeasureFields, NameField } from "./EntryFields";
import { GroupsSection } from "./GroupShell";
import { SortableItem, SortableList } from "./SortableList";
import { Stepper } from "./Stepper";
import { useLatest } from "./useLatest";
import { usePhotoDiscard } from "./usePhotoDiscard";

export function AddonEditor({
  groups,
  onChange,
}: {
  groups: EditAddonGroup[];
  onChange: (next: EditAddonGroup[]) => void;
}) {
  const latest = useLatest(groups);
  const discard = usePhotoDiscard();
  const [refusal, setRefusal] = useState<string | null>(null);

  const replace = (id: string, change: (group: EditAddonGroup) => EditAddonGroup) =>
    onChange(latest.current.map((group) => (group.id === id ? change(group) : group)));
  const limited = (id: string, check: (group: EditAddonGroup) => LimitResult) => {
    const group = latest.current.find((entry) => entry.id === id);
    if (!group) return;
    const result = check(group);
    if ("error" in result) setRefusal(result.error);
    else replace(id, () => result.group);
  };
  const removeGroup = (id: string) => {
    discard(
      pendingKeysOf(
        [],
        [],
        latest.current.filter((group) => group.id === id),
      ),
    );
    onChange(latest.current.filter((group) => group.id !== id));
  };

  return (
    <GroupsSection
      heading="Grupos de adicionais"
      hint="Itens não exclusivos com quantidade por item e mínimo/máximo do grupo. Arraste para ordenar."
      empty="Nenhum grupo de adicionais. Ex.: extras, molhos, acompanhamentos."
      count={groups.length}
      onAdd={() => onChange([...latest.current, newAddonGroup()])}
    >
      <SortableList items={groups} onReorder={onChange}>
        <div className="flex flex-col gap-3" data-testid="addon-groups">
          {groups.map((group) => (
            <SortableItem key={group.id} id={group.id}>
              {({ handle, setNodeRef, style }) => (
                <div ref={setNodeRef} style={style} className="rounded-md border border-slate-200 p-3">
                  <AddonGroupCard
                    group={group}
                    handle={handle}
                    current={() => latest.current.find((entry) => entry.id === group.id) ?? null}
                    replace={(change) => replace(group.id, change)}
                    limited={(check) => limited(group.id, check)}
                    onRemove={() => removeGroup(group.id)}
                  />
                </div>
              )}
            </SortableItem>
          ))}
        </div>
      </SortableList>
      <ErrorAlert
        open={refusal !== null}
        onOpenChange={(open) => !open && setRefusal(null)}
        title="Limites inválidos"
        description={refusal}
      />
    </GroupsSection>
  );
}

function AddonGroupCard({
  group,
  handle,
  current,
  replace,
  limited,
  onRemove,
}: {
  group: EditAddonGroup;
  handle: ReactNode;
  current: () => EditAddonGroup | null;
  replace: (change: (group: EditAddonGroup) => EditAddonGroup) => void;
  limited: (check: (group: EditAddonGroup) => LimitResult) => void;
  onRemove: () => void;
}) {
  const id = useId();
  const discard = usePhotoDiscard();
  const patchOption = (optionId: string, patch: Partial<EditAddonOption>) =>
    replace((latest) => ({
      ...latest,
      options: latest.options.map((option) => (option.id === optionId ? { ...option, ...patch } : option)),
    }));
  const limitOption = (optionId: string, patch: Partial<EditAddonOption>) =>
    limited((latest) => {
      const index = latest.options.findIndex((option) => option.id === optionId);
      if (index < 0) return { group: latest };
      return changeOption(latest, index, { ...latest.options[index]!, ...patch });
    });
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-end gap-2">
        {handle}
        <div className="flex min-w-48 flex-1 flex-col gap-1">
          <Label htmlFor={`${id}-title`}>Título do grupo</Label>
          <Input
            id={`${id}-title`}
            value={group.title}
            placeholder="Ex.: Adicionais"
            onChange={(event) => replace((latest) => ({ ...latest, title: event.target.value }))}
          />
        </div>
        <AvailabilitySwitches
          value={group}
          onChange={(patch) => replace((latest) => ({ ...latest, ...patch }))}
        />
        <Button variant="ghost" size="sm" onClick={onRemove}>
          <Trash2 /> Remover grupo
        </Button>
      </div>
      {group.options.map((option) => (
        <div key={option.id} className="flex flex-wrap items-end gap-2 rounded border border-slate-100 p-2">
          <EntryPhoto
            entry={option}
            current={() => current()?.options.find((entry) => entry.id === option.id) ?? null}
            update={(optionId, next) => patchOption(optionId, next)}
          />
          <NameField
            value={option.name}
            placeholder="Nome do item"
            onChange={(name) => patchOption(option.id, { name })}
          />
          <MeasureFields value={option} onChange={(patch) => patchOption(option.id, patch)} />
          <Stepper
            label="Mínimo"
            value={option.minSelect}
            range={optionMinRange(option)}
            onChange={(minSelect) => limitOption(option.id, { minSelect })}
          />
          <Stepper
            label="Máximo"
            value={option.maxSelect}
            range={optionMaxRange(option)}
            onChange={(maxSelect) => limitOption(option.id, { maxSelect })}
          />
          <AvailabilitySwitches value={option} onChange={(patch) => patchOption(option.id, patch)} />
          <Button
            variant="ghost"
            size="sm"
            disabled={group.options.length <= 1}
            onClick={() => {
              if (option.pendingImage) discard([option.pendingImage.storage_key]);
              replace((latest) =>
                latest.options.length <= 1
                  ? latest
                  : { ...latest, options: latest.options.filter((entry) => entry.id !== option.id) },
              );
            }}
          >
            <Trash2 /> Remover item
          </Button>
        </div>
      ))}
      <div className="flex flex-wrap items-end gap-2">
        <Button variant="outline" size="sm" onClick={() => limited(addOption)}>
          <Plus /> Adicionar item
        </Button>
        <Stepper
          label="Mín. do grupo"
          value={group.minSelect}
          range={groupMinRange(group)}
          onChange={(value) => limited((latest) => changeGroupMin(latest, value))}
        />
        <Stepper
          label="Máx. do grupo"
          value={group.maxSelect}
          range={groupMaxRange(group)}
          onChange={(value) => limited((latest) => changeGroupMax(latest, value))}
        />
      </div>
    </div>
  );
}
