import type { RestaurantProfile } from "../../api/types";
import { computeStorePhase, formatCountdown, isFutureInstant } from "../../session/storeHours";

export interface StoreSwitchView {
  open: boolean;
  /** Seconds until the schedule opens the store, when that is what the closed face shows. */
  countdownSeconds: number | null;
  tooltip: string;
  ariaLabel: string;
}

/** What the header switch says about a profile at an instant. */
export function storeSwitchView(profile: RestaurantProfile, now: Date): StoreSwitchView {
  const open = profile.is_open;
  const phase = computeStorePhase(profile.business_hours ?? [], now, profile.timezone);
  const forceOpen = isFutureInstant(profile.force_open_until, now);
  const countdownSeconds =
    !open && phase.phase === "before_open" && phase.secondsUntilOpen !== null ? phase.secondsUntilOpen : null;
  const closedBySchedule = !open && (phase.phase === "after_close" || phase.phase === "closed_today");
  const openedOutsideHours = open && phase.phase !== "open" && forceOpen;

  let tooltip: string;
  if (closedBySchedule)
    tooltip = "Fora do horário cadastrado. Você pode abrir temporariamente até o fim do dia.";
  else if (openedOutsideHours) tooltip = "Aberta temporariamente fora do horário até o fim do dia.";
  else if (open) tooltip = "Loja aberta — passe o mouse para ver Fechado, clique para confirmar";
  else tooltip = "Loja fechada — passe o mouse para ver Aberto, clique para confirmar";

  let ariaLabel: string;
  if (open) ariaLabel = openedOutsideHours ? "Fechar abertura temporária de hoje" : "Fechar loja por hoje";
  else if (countdownSeconds !== null)
    ariaLabel = `Abrir loja agora ou automaticamente em ${formatCountdown(countdownSeconds, false)}`;
  else if (closedBySchedule) ariaLabel = "Abrir loja temporariamente fora do horário";
  else ariaLabel = "Abrir loja";

  return { open, countdownSeconds, tooltip, ariaLabel };
}

/** The request and the optimistic profile for a click on the switch. */
export function storeToggle(profile: RestaurantProfile) {
  const opening = !profile.is_open;
  const code = opening ? ("ACTIVE" as const) : ("PAUSED" as const);
  const optimistic: RestaurantProfile = {
    ...profile,
    status_code: code,
    is_open: opening,
    paused_until: opening ? null : profile.paused_until,
    force_open_until: opening ? profile.force_open_until : null,
  };
  const reason = opening ? "Loja aberta pelo painel para hoje" : "Loja fechada pelo painel apenas para hoje";
  return { code, reason, optimistic };
}
