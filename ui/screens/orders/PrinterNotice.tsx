// The board's amber notice when orders will not be printed: no printer connected, or the
// connected printer reports that it cannot print.

import { useNavigate } from "react-router";
import { PrinterCheck } from "lucide-react";
import { Button } from "../../components/Button";
import { usePrinterProblem, type PrinterProblem } from "../../printing/readiness";
import { useOrders } from "./OrdersProvider";

const PROBLEM_TEXT: Record<PrinterProblem, string> = {
  "paper-end": "Impressora sem papel — comandas não serão impressas.",
  "cover-open": "Tampa da impressora aberta — comandas não serão impressas.",
  offline: "Impressora fora de linha — comandas não serão impressas.",
  error: "Impressora com erro — comandas não serão impressas.",
};

export function PrinterNotice() {
  const { kitchenPrinterConfigured } = useOrders();
  const problem = usePrinterProblem();
  const navigate = useNavigate();
  const disconnected = kitchenPrinterConfigured === false;
  if (!disconnected && problem === null) return null;
  return (
    <div
      role="status"
      data-testid="printer-notice"
      className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900"
    >
      <span className="flex items-center gap-2">
        <PrinterCheck className="size-4" aria-hidden />
        {disconnected || problem === null
          ? "Sem impressora conectada — comandas não serão impressas."
          : PROBLEM_TEXT[problem]}
      </span>
      {disconnected && (
        <Button variant="outline" size="sm" onClick={() => void navigate("/profile?tab=printing")}>
          Configurar
        </Button>
      )}
    </div>
  );
}
