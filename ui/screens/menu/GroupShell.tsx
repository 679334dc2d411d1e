import type { ReactNode } from "react";
import { Plus } from "lucide-react";
import { Button } from "../../components/Button";
import { SortableGroups, type EditGroup, type OptionWording } from "./GroupRows";
import { useGroupList, type GroupEditorProps, type GroupList } from "./useGroupList";

export interface SectionWording {
  heading: string;
  hint: string;
  empty: string;
}

/** The texts of the two group editors; `name` and `remove` are their options' own. */
export const EDITOR_WORDING: Record<EditorKind, SectionWording & OptionWording> = {
  choice: {
    heading: "Escolhas exclusivas",
    hint: "Grupos com título e opções mutuamente exclusivas (radio). Arraste para ordenar.",
    empty: "Nenhum grupo de escolha. Ex.: ponto da carne, tamanho, ponto do ovo.",
    name: "Nome da opção",
    remove: "Remover opção",
  },
  addon: {
    heading: "Grupos de adicionais",
    hint: "Itens não exclusivos com quantidade por item e mínimo/máximo do grupo. Arraste para ordenar.",
    empty: "Nenhum grupo de adicionais. Ex.: extras, molhos, acompanhamentos.",
    name: "Nome do item",
    remove: "Remover item",
  },
};

export type EditorKind = "choice" | "addon";

/** Heading, hint, "Adicionar grupo", the empty text and the sortable cards of both group editors. */
export function GroupsSection<G extends EditGroup>({
  kind,
  groups,
  onChange,
  newGroup,
  renderGroup,
}: GroupEditorProps<G> & {
  kind: EditorKind;
  newGroup: () => G;
  renderGroup: (group: G, handle: ReactNode, list: GroupList<G>) => ReactNode;
}) {
  const list = useGroupList(groups, onChange);
  const { heading, hint, empty } = EDITOR_WORDING[kind];
  return (
    <section className="flex flex-col gap-3">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h3 className="font-semibold text-slate-900">{heading}</h3>
          <p className="text-xs text-slate-500">{hint}</p>
        </div>
        <Button variant="outline" size="sm" onClick={() => list.add(newGroup())}>
          <Plus /> Adicionar grupo
        </Button>
      </div>
      {groups.length === 0 ? (
        <p className="text-sm text-slate-500">{empty}</p>
      ) : (
        <SortableGroups
          groups={groups}
          onReorder={onChange}
          testId={`${kind}-groups`}
          renderGroup={(group, handle) => renderGroup(group, handle, list)}
        />
      )}
    </section>
  );
}
