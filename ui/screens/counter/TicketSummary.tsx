import { addCents, formatCents } from "../shared/money";

export interface TicketSummaryProps {
  showDelivery: boolean;
  subtotalCents: number;
  feeCents: number | null;
  hasCustomer: boolean;
  minimumCents: number;
  below: boolean;
  itemCount: number;
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex justify-between text-sm text-slate-700">
      <span>{label}</span>
      <span>{value}</span>
    </div>
  );
}

export function TicketSummary({
  showDelivery,
  subtotalCents,
  feeCents,
  hasCustomer,
  minimumCents,
  below,
  itemCount,
}: TicketSummaryProps) {
  const feeText = feeCents !== null ? formatCents(feeCents) : hasCustomer ? "Fora da área" : "—";
  return (
    <div className="flex flex-col gap-1 border-t border-slate-200 pt-3" data-testid="ticket-summary">
      {showDelivery && (
        <>
          <Row label="Itens" value={formatCents(subtotalCents)} />
          <Row label="Entrega" value={feeText} />
          {below && <p className="text-xs text-amber-700">{`Pedido mínimo: ${formatCents(minimumCents)}`}</p>}
        </>
      )}
      <div className="flex items-baseline justify-between">
        <span className="font-semibold text-slate-900">Total</span>
        <span className="text-lg font-semibold text-slate-900" data-testid="ticket-total">
          {formatCents(addCents(subtotalCents, feeCents ?? 0))}
        </span>
      </div>
      <p className="text-xs text-slate-500">{itemCount === 1 ? "1 item" : `${itemCount} itens`}</p>
    </div>
  );
}
