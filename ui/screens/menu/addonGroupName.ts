/** How messages name an add-on group: by its title, or generically when it has none. */
export function addonGroupName(title: string): string {
  const trimmed = title.trim();
  return trimmed ? `grupo "${trimmed}"` : "grupo de adicionais";
}
