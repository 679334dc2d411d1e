export type ProfileTabId =
  "about" | "payments" | "location" | "delivery" | "categories" | "horary" | "printing";

export interface ProfileTab {
  id: ProfileTabId;
  label: string;
  short: string;
}

export const PROFILE_TABS: ProfileTab[] = [
  { id: "about", label: "Sobre", short: "Sobre" },
  { id: "payments", label: "Pagamentos", short: "Pagto" },
  { id: "location", label: "Localização", short: "Local" },
  { id: "delivery", label: "Entrega", short: "Entrega" },
  { id: "categories", label: "Categorias", short: "Tipos" },
  { id: "horary", label: "Horários", short: "Horas" },
  { id: "printing", label: "Impressão", short: "Print" },
];

export const DEFAULT_TAB: ProfileTabId = "about";

/** The tab named by the "tab" query parameter; anything unknown reads as the first tab. */
export function tabFromQuery(value: string | null): ProfileTabId {
  return PROFILE_TABS.find((tab) => tab.id === value)?.id ?? DEFAULT_TAB;
}

/** The query after choosing a tab: the first tab leaves no parameter behind. */
export function queryForTab(current: URLSearchParams, tab: ProfileTabId): URLSearchParams {
  const next = new URLSearchParams(current);
  if (tab === DEFAULT_TAB) next.delete("tab");
  else next.set("tab", tab);
  return next;
}
