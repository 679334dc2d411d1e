import { newChoiceOption, type EditChoiceGroup } from "./draft";

/** The radio that shows selected: the option marked default, else the first. */
export function selectedOptionId(group: EditChoiceGroup): string | null {
  return (group.options.find((option) => option.isDefault) ?? group.options[0])?.id ?? null;
}

export function chooseDefault(group: EditChoiceGroup, optionId: string): EditChoiceGroup {
  return {
    ...group,
    options: group.options.map((option) => ({ ...option, isDefault: option.id === optionId })),
  };
}

export function removeChoiceOption(group: EditChoiceGroup, optionId: string): EditChoiceGroup {
  if (group.options.length <= 1) return group;
  const options = group.options.filter((option) => option.id !== optionId);
  if (!options.some((option) => option.isDefault) && options[0])
    options[0] = { ...options[0], isDefault: true };
  return { ...group, options };
}

export function addChoiceOption(group: EditChoiceGroup): EditChoiceGroup {
  return { ...group, options: [...group.options, newChoiceOption(false)] };
}
