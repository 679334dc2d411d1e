import type { Dish } from "../../api/types";
import { formatCents } from "../shared/money";
import { Button } from "../../components/Button";
import { QuantityStepper } from "./QuantityStepper";
import { linePriceCents, lineSummary, MAX_QUANTITY, type TicketLine } from "./orderLines";

export interface TicketLinesProps {
  lines: TicketLine[];
  dishes: Dish[];
  onQuantity(key: string, quantity: number): void;
  onRemove(key: string): void;
}

export function TicketLines({ lines, dishes, onQuantity, onRemove }: TicketLinesProps) {
  if (lines.length === 0)
    return (
      <p className="py-6 text-center text-sm text-slate-500">Toque em um prato para montar a comanda.</p>
    );
  return (
    <ul className="flex flex-col divide-y divide-slate-100" aria-label="Comanda">
      {lines.map((line) => {
        const dish = dishes.find((entry) => entry.id === line.dishId);
        const summary = lineSummary(line, dish);
        return (
          <li key={line.key} className="flex flex-col gap-1 py-2" data-testid="ticket-line">
            <div className="flex items-start justify-between gap-2">
              <div className="min-w-0 break-words">
                <p className="text-sm font-medium text-slate-900">{dish?.name ?? "Prato"}</p>
                {summary && <p className="text-xs text-slate-500">{summary}</p>}
              </div>
              <Button type="button" variant="ghost" size="sm" onClick={() => onRemove(line.key)}>
                Remover
              </Button>
            </div>
            <div className="flex items-center justify-between">
              <QuantityStepper
                label="Quantidade"
                value={line.quantity}
                min={1}
                max={MAX_QUANTITY}
                onChange={(quantity) => onQuantity(line.key, quantity)}
              />
              <span className="text-sm font-semibold text-slate-900">
                {formatCents(linePriceCents(line, dish))}
              </span>
            </div>
          </li>
        );
      })}
    </ul>
  );
}
