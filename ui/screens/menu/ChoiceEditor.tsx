// Exclusive choice groups: each a radio list whose selected option is the default.

import { useId, type ReactNode } from "react";
import { Trash2 } from "lucide-react";
import { Button } from "../../components/button";
import { Input, Label } from "../../components/input";
import { AvailabilitySwitches } from "./AvailabilitySwitches";
import { addChoiceOption, chooseDefault, removeChoiceOption, selectedOptionId } from "./choiceRules";
import { newChoiceGroup, pendingKeysOf, type EditChoiceGroup, type EditChoiceOption } from "./draft";
import { EntryPhoto, MeasureFields, NameField } from "./EntryFields";
import { GroupsSection } from "./GroupShell";
import { SortableItem, SortableList } from "./SortableList";
import { useLatest } from "./useLatest";
import { usePhotoDiscard } from "./usePhotoDiscard";

export function ChoiceEditor({
  groups,
  onChange,
}: {
  groups: EditChoiceGroup[];
  onChange: (next: EditChoiceGroup[]) => void;
}) {
  const latest = useLatest(groups);
  const discard = usePhotoDiscard();
  const updateGroup = (id: string, change: (group: EditChoiceGroup) => EditChoiceGroup) =>
    onChange(latest.current.map((group) => (group.id === id ? change(group) : group)));
  const removeGroup = (id: string) => {
    const gone = latest.current.filter((group) => group.id === id);
    discard(pendingKeysOf([], gone, []));
    onChange(latest.current.filter((group) => group.id !== id));
  };

  return (
    <GroupsSection
      heading="Escolhas exclusivas"
      hint="Grupos com título e opções mutuamente exclusivas (radio). Arraste para ordenar."
      empty="Nenhum grupo de escolha. Ex.: ponto da carne, tamanho, ponto do ovo."
      count={groups.length}
      onAdd={() => onChange([...latest.current, newChoiceGroup()])}
    >
      <SortableList items={groups} onReorder={onChange}>
        <div className="flex flex-col gap-3" data-testid="choice-groups">
          {groups.map((group) => (
            <SortableItem key={group.id} id={group.id}>
              {({ handle, setNodeRef, style }) => (
                <div ref={setNodeRef} style={style} className="rounded-md border border-slate-200 p-3">
                  <ChoiceGroupCard
                    group={group}
                    handle={handle}
                    current={() => latest.current.find((entry) => entry.id === group.id) ?? null}
                    update={(change) => updateGroup(group.id, change)}
                    onRemove={() => removeGroup(group.id)}
                  />
                </div>
              )}
            </SortableItem>
          ))}
        </div>
      </SortableList>
    </GroupsSection>
  );
}

function ChoiceGroupCard({
  group,
  handle,
  current,
  update,
  onRemove,
}: {
  group: EditChoiceGroup;
  handle: ReactNode;
  current: () => EditChoiceGroup | null;
  update: (change: (group: EditChoiceGroup) => EditChoiceGroup) => void;
  onRemove: () => void;
}) {
  const id = useId();
  const discard = usePhotoDiscard();
  const selected = selectedOptionId(group);
  const patchOption = (optionId: string, patch: Partial<EditChoiceOption>) =>
    update((latest) => ({
      ...latest,
      options: latest.options.map((option) => (option.id === optionId ? { ...option, ...patch } : option)),
    }));
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-end gap-2">
        {handle}
        <div className="flex min-w-48 flex-1 flex-col gap-1">
          <Label htmlFor={`${id}-title`}>Título do grupo</Label>
          <Input
            id={`${id}-title`}
            value={group.title}
            placeholder="Ex.: Ponto da carne"
            onChange={(event) => update((latest) => ({ ...latest, title: event.target.value }))}
          />
        </div>
        <AvailabilitySwitches
          value={group}
          onChange={(patch) => update((latest) => ({ ...latest, ...patch }))}
        />
        <Button variant="ghost" size="sm" onClick={onRemove}>
          <Trash2 /> Remover grupo
        </Button>
      </div>
      <div role="radiogroup" aria-label={group.title || "Opções"} className="flex flex-col gap-2">
        {group.options.map((option) => (
          <div key={option.id} className="flex flex-wrap items-end gap-2 rounded border border-slate-100 p-2">
            <input
              type="radio"
              name={`${id}-default`}
              aria-label={`Padrão: ${option.name || "opção"}`}
              checked={option.id === selected}
              onChange={() => update((latest) => chooseDefault(latest, option.id))}
              className="mb-3 size-4"
            />
            <EntryPhoto
              entry={option}
              current={() => current()?.options.find((entry) => entry.id === option.id) ?? null}
              update={(optionId, next) => patchOption(optionId, next)}
            />
            <NameField
              value={option.name}
              placeholder="Nome da opção"
              onChange={(name) => patchOption(option.id, { name })}
            />
            <MeasureFields value={option} onChange={(patch) => patchOption(option.id, patch)} />
            <AvailabilitySwitches value={option} onChange={(patch) => patchOption(option.id, patch)} />
            <Button
              variant="ghost"
              size="sm"
              disabled={group.options.length <= 1}
              onClick={() => {
                if (option.pendingImage) discard([option.pendingImage.storage_key]);
                update((latest) => removeChoiceOption(latest, option.id));
              }}
            >
              <Trash2 /> Remover opção
            </Button>
          </div>
        ))}
      </div>
      <div>
        <Button variant="outline" size="sm" onClick={() => update(addChoiceOption)}>
          Adicionar opção
        </Button>
      </div>
    </div>
  );
}
