// The parts both option-group editors (exclusive choices and add-ons) are built from: the sortable
// list of group cards, a group's header row and one option's row.

import { useId, type ReactNode } from "react";
import { Trash2 } from "lucide-react";
import { Button } from "../../components/Button";
import { Input, Label } from "../../components/Input";
import { AvailabilitySwitches, type Availability } from "./AvailabilitySwitches";
import { EntryPhoto, MeasureFields, NameField, type Measure, type PhotoEntry } from "./EntryFields";
import { SortableItem, SortableList } from "./SortableList";
import type { GroupList } from "./useGroupList";
import { usePhotoDiscard } from "./usePhotoDiscard";

export function SortableGroups<G extends { id: string }>({
  groups,
  onReorder,
  testId,
  renderGroup,
}: {
  groups: G[];
  onReorder: (next: G[]) => void;
  testId: string;
  renderGroup: (group: G, handle: ReactNode) => ReactNode;
}) {
  return (
    <SortableList items={groups} onReorder={onReorder}>
      <div className="flex flex-col gap-3" data-testid={testId}>
        {groups.map((group) => (
          <SortableItem key={group.id} id={group.id}>
            {({ handle, setNodeRef, style }) => (
              <div ref={setNodeRef} style={style} className="rounded-md border border-slate-200 p-3">
                {renderGroup(group, handle)}
              </div>
            )}
          </SortableItem>
        ))}
      </div>
    </SortableList>
  );
}

type EditOption = PhotoEntry & Measure & Availability;
export type EditGroup = Availability & { id: string; title: string; options: EditOption[] };

export function GroupHeader<G extends EditGroup>({
  group,
  list,
  handle,
  titlePlaceholder,
}: {
  group: G;
  list: GroupList<G>;
  handle: ReactNode;
  titlePlaceholder: string;
}) {
  const id = useId();
  const onChange = (patch: Partial<EditGroup>) =>
    list.replace(group.id, (latest) => ({ ...latest, ...patch }));
  return (
    <div className="flex flex-wrap items-end gap-2">
      {handle}
      <div className="flex min-w-48 flex-1 flex-col gap-1">
        <Label htmlFor={`${id}-title`}>Título do grupo</Label>
        <Input
          id={`${id}-title`}
          value={group.title}
          placeholder={titlePlaceholder}
          onChange={(event) => onChange({ title: event.target.value })}
        />
      </div>
      <AvailabilitySwitches value={group} onChange={onChange} />
      <Button variant="ghost" size="sm" onClick={() => list.remove(group.id)}>
        <Trash2 /> Remover grupo
      </Button>
    </div>
  );
}

/** What a group editor calls its options: the name field's placeholder and the remove button. */
export interface OptionWording {
  name: string;
  remove: string;
}

/**
 * The options of a group, one row each: `lead` goes before an option's photo (the default's radio),
 * `limits` after its measures (the add-on steppers). Removing one discards a photo uploaded but not
 * yet saved.
 */
export function GroupOptions<G extends EditGroup>({
  group,
  list,
  wording,
  onRemove,
  lead,
  limits,
}: {
  group: G;
  list: GroupList<G>;
  wording: OptionWording;
  onRemove: (optionId: string) => void;
  lead?: (option: G["options"][number]) => ReactNode;
  limits?: (option: G["options"][number]) => ReactNode;
}) {
  return group.options.map((option) => (
    <div key={option.id} className="flex flex-wrap items-end gap-2 rounded border border-slate-100 p-2">
      {lead?.(option)}
      <OptionFields group={group} option={option} list={list} placeholder={wording.name}>
        {limits?.(option)}
      </OptionFields>
      <RemoveOption option={option} last={group.options.length <= 1} onRemove={() => onRemove(option.id)}>
        {wording.remove}
      </RemoveOption>
    </div>
  ));
}

function OptionFields<G extends EditGroup>({
  group,
  option,
  list,
  placeholder,
  children,
}: {
  group: G;
  option: G["options"][number];
  list: GroupList<G>;
  placeholder: string;
  children: ReactNode;
}) {
  type T = G["options"][number];
  const onPatch = (patch: Partial<T>) => list.patchOption(group.id, option.id, patch);
  // The newest copy of the option, or null when it is gone.
  const current = (): T | null =>
    list.current(group.id)?.options.find((entry) => entry.id === option.id) ?? null;
  return (
    <>
      <EntryPhoto entry={option} current={current} update={(_id, next) => onPatch(next)} />
      <NameField
        value={option.name}
        placeholder={placeholder}
        onChange={(name) => onPatch({ name } as Partial<T>)}
      />
      <MeasureFields value={option} onChange={(patch) => onPatch(patch as Partial<T>)} />
      {children}
      <AvailabilitySwitches value={option} onChange={(patch) => onPatch(patch as Partial<T>)} />
    </>
  );
}

function RemoveOption({
  option,
  last,
  onRemove,
  children,
}: {
  option: EditOption;
  last: boolean;
  onRemove: () => void;
  children: string;
}) {
  const discard = usePhotoDiscard();
  return (
    <Button
      variant="ghost"
      size="sm"
      disabled={last}
      onClick={() => {
        if (option.pendingImage) discard([option.pendingImage.storage_key]);
        onRemove();
      }}
    >
      <Trash2 /> {children}
    </Button>
  );
}
