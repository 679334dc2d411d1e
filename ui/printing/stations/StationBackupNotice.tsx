// The board's notice that a station's printer failed and its tickets go to the backup.

import { PrinterCheck } from "lucide-react";
import { stationNoticeText, useStationsOnBackup } from "./stationNotice";

export function StationBackupNotice() {
  const text = stationNoticeText(useStationsOnBackup());
  if (text === null) return null;
  return (
    <div
      role="status"
      data-testid="station-backup-notice"
      className="flex items-center gap-2 rounded-md border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900"
    >
      <PrinterCheck className="size-4" aria-hidden />
      {text}
    </div>
  );
}
