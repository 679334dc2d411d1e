import type { SyntheticEvent } from "react";
import { Printer } from "lucide-react";
import type { Order } from "../../api/types";
import { Hint } from "../../components/Tooltip";
import { useBoardDialogs } from "./BoardDialogs";

// The marker sits inside rows and cards that open the order's details on a click.
const keepToMarker = (event: SyntheticEvent) => event.stopPropagation();

/** Shown next to an order whose ticket was not printed; pressing it opens the print dialog. */
export function UnprintedMarker({ order }: { order: Order }) {
  const dialogs = useBoardDialogs();
  return (
    <Hint label="Comanda não impressa">
      <button
        type="button"
        aria-label="Comanda não impressa"
        data-testid="unprinted-marker"
        onClick={(event) => {
          keepToMarker(event);
          dialogs.open("print", order);
        }}
        onKeyDown={keepToMarker}
        className="inline-flex size-6 cursor-pointer items-center justify-center rounded-full bg-amber-100 text-amber-700 outline-none hover:bg-amber-200 focus-visible:ring-2 focus-visible:ring-amber-400"
      >
        <Printer className="size-3.5" aria-hidden />
      </button>
    </Hint>
  );
}
