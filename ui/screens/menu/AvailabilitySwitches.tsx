import { useId } from "react";
import { Switch } from "../../components/Switch";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { isPausedToday, pauseValue } from "./pause";

export interface Availability {
  available: boolean;
  unavailableUntil: string | null;
}

/** The "No Cardápio" and "Pausar hoje" pair of an entry while it is edited. */
export function AvailabilitySwitches({
  value,
  onChange,
}: {
  value: Availability;
  onChange: (patch: Partial<Availability>) => void;
}) {
  const id = useId();
  const timeZone = useRestaurantProfile().profile?.timezone;
  return (
    <div className="flex flex-wrap items-center gap-4 text-sm">
      <label htmlFor={`${id}-on`} className="flex items-center gap-2">
        <Switch
          id={`${id}-on`}
          checked={value.available}
          onCheckedChange={(checked) => onChange({ available: checked })}
        />
        No Cardápio
      </label>
      <label htmlFor={`${id}-pause`} className="flex items-center gap-2">
        <Switch
          id={`${id}-pause`}
          checked={isPausedToday(value.unavailableUntil)}
          onCheckedChange={(checked) => onChange({ unavailableUntil: pauseValue(checked, timeZone) })}
        />
        Pausar hoje
      </label>
    </div>
  );
}
