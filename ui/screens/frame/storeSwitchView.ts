import type { RestaurantProfile } from "../../api/types";
import {
  computeStorePhase,
  formatCountdown,
  isFutureInstant,
  localTime,
  parseClockTime,
} from "../../session/storeHours";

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

/** Longest wait between two evaluations: a clock change (daylight saving) is seen within it. */
export const STORE_VIEW_MAX_WAIT_MS = 60_000;

/**
 * Milliseconds from `now` to the next instant at which `storeSwitchView` can say something else:
 * an opening or closing second of today's hours, the next local midnight, the countdown's next
 * minute, the end of a temporary opening. The switch evaluates its view then instead of every
 * second, so a shop left open all day wakes the page once a minute at most.
 */
export function msUntilStoreViewChange(profile: RestaurantProfile, now: Date): number {
  const local = localTime(now, profile.timezone);
  const current = local.secondsOfDay;
  // The view reads whole local seconds; second `x` of the day begins this many ms from now.
  const untilSecond = (x: number) => 1000 - (now.getTime() % 1000) + (x - current - 1) * 1000;
  const moments = [24 * 3600];
  for (const entry of profile.business_hours ?? []) {
    if (entry.day_of_week !== local.dayOfWeek) continue;
    const opensAt = parseClockTime(entry.opens_at);
    const closesAt = parseClockTime(entry.closes_at);
    if (opensAt !== null) moments.push(opensAt);
    if (closesAt !== null) moments.push(closesAt + 1);
  }
  const { countdownSeconds } = storeSwitchView(profile, now);
  if (countdownSeconds !== null) moments.push(current + (countdownSeconds % 60) + 1);
  let wait = Math.min(STORE_VIEW_MAX_WAIT_MS, ...moments.filter((x) => x > current).map(untilSecond));
  if (isFutureInstant(profile.force_open_until, now)) {
    wait = Math.min(wait, Date.parse(profile.force_open_until as string) - now.getTime());
  }
  return Math.max(1, wait);
}

/** What the switch shows of a view: the countdown counts in minutes. */
function shownText(view: StoreSwitchView): string {
  const countdown = view.countdownSeconds === null ? "" : formatCountdown(view.countdownSeconds, true);
  return [view.open, countdown, view.tooltip, view.ariaLabel].join("\n");
}

/**
 * The view of one profile as an outside source for `useSyncExternalStore`: it is evaluated again
 * when `msUntilStoreViewChange` says it can have changed, and its snapshot stays the same object
 * while what the switch shows stays the same, so those evaluations redraw nothing.
 */
export function storeViewSource(profile: RestaurantProfile, clock: () => Date = () => new Date()) {
  let shown: { text: string; view: StoreSwitchView } | null = null;
  return {
    getSnapshot(): StoreSwitchView {
      const view = storeSwitchView(profile, clock());
      const text = shownText(view);
      if (shown?.text !== text) shown = { text, view };
      return shown.view;
    },
    subscribe(onChange: () => void): () => void {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const arm = () => {
        timer = setTimeout(
          () => {
            onChange();
            arm();
          },
          msUntilStoreViewChange(profile, clock()),
        );
      };
      arm();
      return () => clearTimeout(timer);
    },
  };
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
