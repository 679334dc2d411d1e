// The board's amber notice when orders will not be printed: no printer connected, or the
// connected printer reports that it cannot print. With kitchen stations, a station whose printer
// fails but has a backup is named instead: its tickets still print, on the backup.

import { useEffect } from "react";
import { useNavigate } from "react-router";
import { PrinterCheck } from "lucide-react";
import { Button } from "../../components/Button";
import { usePrinterProblem } from "../../printing/readiness";
import { stationNoticeText, useStationsOnBackup } from "../../printing/stations/stationNotice";
import { loadStations, stationOnDefaultPrinter, useKnownStations } from "../../printing/stations/stations";
import { useOrders } from "./OrdersProvider";
import { defaultPrinterText } from "./printerNotice";

export function PrinterNotice() {
  const { kitchenPrinterConfigured } = useOrders();
  const problem = usePrinterProblem();
  const stations = useKnownStations();
  const onBackup = useStationsOnBackup();
  const navigate = useNavigate();
  // Which station the printer's problem stops matters only while there is one.
  useEffect(() => {
    if (problem !== null) void loadStations();
  }, [problem]);
  const disconnected = kitchenPrinterConfigured === false;
  const text = defaultPrinterText(disconnected, problem, stationOnDefaultPrinter(stations), onBackup);
  const backupText = stationNoticeText(onBackup);
  if (text === null && backupText === null) return null;
  return (
    <div
      role="status"
      data-testid="printer-notice"
      className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900"
    >
      <span className="flex items-center gap-2">
        <PrinterCheck className="size-4" aria-hidden />
        {backupText === null ? (
          text
        ) : (
          <span className="grid gap-1">
            {text !== null && <span>{text}</span>}
            <span data-testid="station-backup-notice">{backupText}</span>
          </span>
        )}
      </span>
      {disconnected && (
        <Button variant="outline" size="sm" onClick={() => void navigate("/profile?tab=printing")}>
          Configurar
        </Button>
      )}
    </div>
  );
}
