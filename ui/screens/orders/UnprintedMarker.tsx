import { Printer } from "lucide-react";
import { Hint } from "../../components/tooltip";

/** Shown next to an order whose ticket was not printed. */
export function UnprintedMarker() {
  return (
    <Hint label="Comanda não impressa">
      <span
        role="img"
        aria-label="Comanda não impressa"
        data-testid="unprinted-marker"
        className="inline-flex size-6 items-center justify-center rounded-full bg-amber-100 text-amber-700"
      >
        <Printer className="size-3.5" aria-hidden />
      </span>
    </Hint>
  );
}
