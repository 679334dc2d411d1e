import type { SyntheticEvent } from "react";
import { Printer } from "lucide-react";
import type { Order } from "../../api/types";
import { Hint } from "../../components/Tooltip";
import { stationList, unprintedLabel, useFailedStations } from "../../printing/stations/failedStations";
import { useBoardDialogs } from "./BoardDialogs";

// The marker sits inside rows and cards that open the order's details on a click.
const keepToMarker = (event: SyntheticEvent) => event.stopPropagation();

const markerClass = (size: string) =>
  `inline-flex ${size} cursor-pointer items-center justify-center rounded-full bg-amber-100 text-amber-700 outline-none hover:bg-amber-200 focus-visible:ring-2 focus-visible:ring-amber-400`;

/**
 * Shown next to an order whose ticket was not printed; pressing it opens the print dialog. With
 * kitchen stations it names those whose ticket did not print, so the kitchen knows at a glance.
 */
export function UnprintedMarker({ order }: { order: Order }) {
  const dialogs = useBoardDialogs();
  const stations = useFailedStations(order.id);
  const label = unprintedLabel(stations);
  return (
    <Hint label={label}>
      <button
        type="button"
        aria-label={label}
        data-testid="unprinted-marker"
        onClick={(event) => {
          keepToMarker(event);
          dialogs.open("print", order);
        }}
        onKeyDown={keepToMarker}
        className={markerClass(stations.length === 0 ? "size-6" : "h-6 gap-1 px-2 text-xs font-medium")}
      >
        <Printer className="size-3.5" aria-hidden />
        {stations.length > 0 && <span aria-hidden>{stationList(stations)}</span>}
      </button>
    </Hint>
  );
}
