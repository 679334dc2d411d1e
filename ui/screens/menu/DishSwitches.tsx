// The list's "No Cardápio" and "Pausar hoje" switches. A failed change is logged and the list keeps
// the last saved values.

import type { Dish } from "../../api/types";
import { Switch } from "../../components/switch";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { onMenu } from "./dishListRules";
import { useDishes } from "./DishesProvider";
import { isPausedToday, pauseValue } from "./pause";

function logFailure(error: unknown) {
  console.warn("[dishes] failed to change the dish:", error);
}

export function MenuSwitch({ dish }: { dish: Dish }) {
  const { updateDish } = useDishes();
  return (
    <Switch
      aria-label="No Cardápio"
      checked={onMenu(dish)}
      onCheckedChange={(on) =>
        updateDish(dish.id, { availability: on, status: on ? "published" : dish.status }).catch(logFailure)
      }
    />
  );
}

export function PauseSwitch({ dish }: { dish: Dish }) {
  const { updateDish } = useDishes();
  const timeZone = useRestaurantProfile().profile?.timezone;
  return (
    <Switch
      aria-label="Pausar hoje"
      checked={isPausedToday(dish.unavailableUntil)}
      onCheckedChange={(on) =>
        updateDish(dish.id, { unavailableUntil: pauseValue(on, timeZone) }).catch(logFailure)
      }
    />
  );
}
