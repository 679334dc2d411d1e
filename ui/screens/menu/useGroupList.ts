// The editing operations both option-group editors share. They work on the newest list, so that a
// photo upload finishing later does not undo what was edited meanwhile.

import type { PhotoState } from "./draft";
import { pendingKeysOf } from "./draft";
import { useLatest } from "./useLatest";
import { usePhotoDiscard } from "./usePhotoDiscard";

type Option = PhotoState & { id: string };

export interface GroupList<G extends { id: string; options: Option[] }> {
  /** The newest copy of a group, or null when it is gone. */
  current: (id: string) => G | null;
  replace: (id: string, change: (group: G) => G) => void;
  patchOption: (id: string, optionId: string, patch: Partial<G["options"][number]>) => void;
  add: (group: G) => void;
  /** Drops a group and the photos its options uploaded but never saved. */
  remove: (id: string) => void;
}

/** The properties of a group editor: the groups and where their next version goes. */
export interface GroupEditorProps<G> {
  groups: G[];
  onChange: (next: G[]) => void;
}

export function useGroupList<G extends { id: string; options: Option[] }>(
  groups: G[],
  onChange: (next: G[]) => void,
): GroupList<G> {
  const latest = useLatest(groups);
  const discard = usePhotoDiscard();
  const replace = (id: string, change: (group: G) => G) =>
    onChange(latest.current.map((group) => (group.id === id ? change(group) : group)));
  return {
    current: (id) => latest.current.find((group) => group.id === id) ?? null,
    replace,
    patchOption: (id, optionId, patch) =>
      replace(id, (group) => ({
        ...group,
        options: group.options.map((option) => (option.id === optionId ? { ...option, ...patch } : option)),
      })),
    add: (group) => onChange([...latest.current, group]),
    remove: (id) => {
      discard(
        pendingKeysOf(
          [],
          latest.current.filter((group) => group.id === id),
          [],
        ),
      );
      onChange(latest.current.filter((group) => group.id !== id));
    },
  };
}
