import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { setStoreStatus } from "../../api/storeStatus";
import type { RestaurantProfile } from "../../api/types";
import { cn } from "../../components/cn";
import { useAsyncAction } from "../../components/asyncAction";
import { ActionFailureAlert } from "../../components/ErrorAlert";
import { Hint } from "../../components/Tooltip";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { formatCountdown } from "../../session/storeHours";
import { storeToggle, storeViewSource, type StoreSwitchView } from "./storeSwitchView";

const noSource = {
  subscribe: () => () => undefined,
  getSnapshot: () => null,
};

/**
 * The switch's view, evaluated only when it can change (`storeViewSource`): a one-second clock would
 * wake the page and redraw the header all day.
 */
function useStoreView(profile: RestaurantProfile | null): StoreSwitchView | null {
  const source = useMemo(() => (profile === null ? noSource : storeViewSource(profile)), [profile]);
  return useSyncExternalStore(source.subscribe, source.getSnapshot);
}

/** Opens or closes the store for the rest of the day; the face flips to preview a click. */
export function StoreStatusSwitch() {
  const { profile, setProfile, restaurantId, isLoading } = useRestaurantProfile();
  const shownView = useStoreView(profile);
  const [hovering, setHovering] = useState(false);
  const action = useAsyncAction("Falha ao atualizar o status da loja.");
  // The profile as last rendered: a status sync may replace it while the request runs.
  const latest = useRef(profile);
  useEffect(() => {
    latest.current = profile;
  });
  const disabled = restaurantId === null || profile === null || isLoading || action.busy;
  if (profile === null || shownView === null) {
    return (
      <button
        type="button"
        role="switch"
        aria-checked={false}
        aria-label="Abrir loja"
        disabled
        className={faceBox}
      />
    );
  }
  const view = shownView;
  const showsOpen = hovering ? !view.open : view.open;
  const back =
    view.countdownSeconds !== null && !hovering ? formatCountdown(view.countdownSeconds, true) : "Fechado";

  const toggle = async () => {
    if (disabled || restaurantId === null) return;
    const previous = profile;
    const { code, reason, optimistic } = storeToggle(previous);
    setHovering(false);
    setProfile(optimistic);
    latest.current = optimistic;
    await action.run(async () => {
      try {
        setProfile(await setStoreStatus(restaurantId, code, reason));
      } catch (error) {
        console.error("Falha ao atualizar o status da loja", error);
        // Only our own optimistic guess is undone; a profile the sync brought meanwhile is newer.
        if (latest.current === optimistic) setProfile(previous);
        throw error;
      }
    });
  };

  return (
    <>
      <Hint label={view.tooltip}>
        <button
          type="button"
          role="switch"
          aria-checked={view.open}
          aria-label={view.ariaLabel}
          disabled={disabled}
          data-testid="store-status-switch"
          data-face={showsOpen ? "front" : "back"}
          onPointerEnter={() => setHovering(true)}
          onPointerLeave={() => setHovering(false)}
          onClick={() => void toggle()}
          className={cn(faceBox, "relative")}
        >
          <span
            aria-hidden={!showsOpen}
            className={cn(face, "bg-emerald-700 text-white", !showsOpen && folded)}
          >
            Aberto
          </span>
          <span
            aria-hidden={showsOpen}
            data-testid="store-status-back"
            className={cn(face, "bg-slate-200 text-slate-700", showsOpen && folded)}
          >
            {back}
          </span>
        </button>
      </Hint>
      <ActionFailureAlert action={action} title="Não foi possível mudar o status da loja" />
    </>
  );
}

const faceBox =
  "h-8 w-20 shrink-0 cursor-pointer rounded-full text-xs font-semibold disabled:cursor-not-allowed disabled:opacity-60";
// The flip folds one face flat and unfolds the other in 2D: the window draws without GPU
// compositing, where 3D transforms and hidden back faces are not honoured.
const face =
  "absolute inset-0 flex items-center justify-center rounded-full transition-[transform,opacity] duration-300";
const folded = "scale-y-0 opacity-0";
