// Exclusive choice groups: each a radio list whose selected option is the default.

import { useId, type ReactNode } from "react";
import { Button } from "../../components/Button";
import { addChoiceOption, chooseDefault, removeChoiceOption, selectedOptionId } from "./choiceRules";
import { newChoiceGroup, type EditChoiceGroup } from "./draft";
import { GroupHeader, GroupOptions } from "./GroupRows";
import { EDITOR_WORDING, GroupsSection } from "./GroupShell";
import type { GroupEditorProps, GroupList } from "./useGroupList";

export function ChoiceEditor(props: GroupEditorProps<EditChoiceGroup>) {
  return (
    <GroupsSection
      {...props}
      kind="choice"
      newGroup={newChoiceGroup}
      renderGroup={(group, handle, list) => <ChoiceGroupCard group={group} handle={handle} list={list} />}
    />
  );
}

function ChoiceGroupCard({
  group,
  handle,
  list,
}: {
  group: EditChoiceGroup;
  handle: ReactNode;
  list: GroupList<EditChoiceGroup>;
}) {
  const id = useId();
  const selected = selectedOptionId(group);
  const update = (change: (latest: EditChoiceGroup) => EditChoiceGroup) => list.replace(group.id, change);
  return (
    <div className="flex flex-col gap-3">
      <GroupHeader group={group} list={list} handle={handle} titlePlaceholder="Ex.: Ponto da carne" />
      <div role="radiogroup" aria-label={group.title || "Opções"} className="flex flex-col gap-2">
        <GroupOptions
          group={group}
          list={list}
          wording={EDITOR_WORDING.choice}
          onRemove={(optionId) => update((latest) => removeChoiceOption(latest, optionId))}
          lead={(option) => (
            <input
              type="radio"
              name={`${id}-default`}
              aria-label={`Padrão: ${option.name || "opção"}`}
              checked={option.id === selected}
              onChange={() => update((latest) => chooseDefault(latest, option.id))}
              className="mb-3 size-4"
            />
          )}
        />
      </div>
      <div>
        <Button variant="outline" size="sm" onClick={() => update(addChoiceOption)}>
          Adicionar opção
        </Button>
      </div>
    </div>
  );
}
