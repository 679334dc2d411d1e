// The list's "No Cardápio" and "Pausar hoje" switches. A failed change is logged and the list keeps
// the last saved values. A switch waits for its answer before taking another click: two requests in
// flight could answer out of order and leave the list showing what the server no longer holds.

import { useState } from "react";
import type { Dish } from "../../api/types";
import { Switch } from "../../components/Switch";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { onMenu } from "./dishListRules";
import { useDishes } from "./DishesProvider";
import { isPausedToday, pauseValue } from "./pause";

function logFailure(error: unknown) {
  console.warn("[dishes] failed to change the dish:", error);
}

/** Runs one change at a time; `busy` while it is in flight. */
function useOneAtATime() {
  const [busy, setBusy] = useState(false);
  const run = (change: () => Promise<unknown>) => {
    if (busy) return;
    setBusy(true);
    change()
      .catch(logFailure)
      .finally(() => setBusy(false));
  };
  return { busy, run };
}

export function MenuSwitch({ dish }: { dish: Dish }) {
  const { updateDish } = useDishes();
  const { busy, run } = useOneAtATime();
  return (
    <Switch
      aria-label="No Cardápio"
      aria-busy={busy}
      disabled={busy}
      checked={onMenu(dish)}
      onCheckedChange={(on) =>
        run(() => updateDish(dish.id, { availability: on, status: on ? "published" : dish.status }))
      }
    />
  );
}

export function PauseSwitch({ dish }: { dish: Dish }) {
  const { updateDish } = useDishes();
  const timeZone = useRestaurantProfile().profile?.timezone;
  const { busy, run } = useOneAtATime();
  return (
    <Switch
      aria-label="Pausar hoje"
      aria-busy={busy}
      disabled={busy}
      checked={isPausedToday(dish.unavailableUntil)}
      onCheckedChange={(on) => run(() => updateDish(dish.id, { unavailableUntil: pauseValue(on, timeZone) }))}
    />
  );
}
