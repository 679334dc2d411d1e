// Add-on groups: non-exclusive items with per-item quantities and the group's minimum and maximum.
// Every change of a limit is checked at once; a refused change opens "Limites inválidos" and the
// steppers go back to the stored values.

import { useState, type ReactNode } from "react";
import { Plus } from "lucide-react";
import { Button } from "../../components/Button";
import { ErrorAlert } from "../../components/ErrorAlert";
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
import { newAddonGroup, type EditAddonGroup, type EditAddonOption } from "./draft";
import { GroupHeader, GroupOptions } from "./GroupRows";
import { EDITOR_WORDING, GroupsSection } from "./GroupShell";
import { LimitStepper } from "./LimitStepper";
import type { GroupEditorProps, GroupList } from "./useGroupList";

export function AddonEditor(props: GroupEditorProps<EditAddonGroup>) {
  const [refusal, setRefusal] = useState<string | null>(null);
  return (
    <>
      <GroupsSection
        {...props}
        kind="addon"
        newGroup={newAddonGroup}
        renderGroup={(group, handle, list) => (
          <AddonGroupCard group={group} handle={handle} list={list} onRefuse={setRefusal} />
        )}
      />
      <ErrorAlert
        open={refusal !== null}
        onOpenChange={(open) => !open && setRefusal(null)}
        title="Limites inválidos"
        description={refusal}
      />
    </>
  );
}

function AddonGroupCard({
  group,
  handle,
  list,
  onRefuse,
}: {
  group: EditAddonGroup;
  handle: ReactNode;
  list: GroupList<EditAddonGroup>;
  onRefuse: (message: string) => void;
}) {
  // Every change of a limit is checked against the newest group; a refused one changes nothing.
  const limited = (check: (latest: EditAddonGroup) => LimitResult) => {
    const latest = list.current(group.id);
    if (!latest) return;
    const result = check(latest);
    if ("error" in result) onRefuse(result.error);
    else list.replace(group.id, () => result.group);
  };
  const replace = (change: (latest: EditAddonGroup) => EditAddonGroup) => list.replace(group.id, change);
  const limitOption = (optionId: string, patch: Partial<EditAddonOption>) =>
    limited((latest) => {
      const index = latest.options.findIndex((option) => option.id === optionId);
      if (index < 0) return { group: latest };
      return changeOption(latest, index, { ...latest.options[index]!, ...patch });
    });
  const removeOption = (optionId: string) =>
    replace((latest) =>
      latest.options.length <= 1
        ? latest
        : { ...latest, options: latest.options.filter((entry) => entry.id !== optionId) },
    );
  return (
    <div className="flex flex-col gap-3">
      <GroupHeader group={group} list={list} handle={handle} titlePlaceholder="Ex.: Adicionais" />
      <GroupOptions
        group={group}
        list={list}
        wording={EDITOR_WORDING.addon}
        onRemove={removeOption}
        limits={(option) => (
          <>
            <LimitStepper
              label="Mínimo"
              value={option.minSelect}
              range={optionMinRange(option)}
              onChange={(minSelect) => limitOption(option.id, { minSelect })}
            />
            <LimitStepper
              label="Máximo"
              value={option.maxSelect}
              range={optionMaxRange(option)}
              onChange={(maxSelect) => limitOption(option.id, { maxSelect })}
            />
          </>
        )}
      />
      <div className="flex flex-wrap items-end gap-2">
        <Button variant="outline" size="sm" onClick={() => limited(addOption)}>
          <Plus /> Adicionar item
        </Button>
        <LimitStepper
          label="Mín. do grupo"
          value={group.minSelect}
          range={groupMinRange(group)}
          onChange={(value) => limited((latest) => changeGroupMin(latest, value))}
        />
        <LimitStepper
          label="Máx. do grupo"
          value={group.maxSelect}
          range={groupMaxRange(group)}
          onChange={(value) => limited((latest) => changeGroupMax(latest, value))}
        />
      </div>
    </div>
  );
}
