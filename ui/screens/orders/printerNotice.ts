// The words of the board's printer notice for the default printer.

import type { PrinterProblem } from "../../printing/readiness";
import { stationProblemText } from "../../printing/stations/stationNotice";
import type { Station } from "../../printing/stations/stations";

const PROBLEM_TEXT: Record<PrinterProblem, string> = {
  "paper-end": "Impressora sem papel — comandas não serão impressas.",
  "cover-open": "Tampa da impressora aberta — comandas não serão impressas.",
  offline: "Impressora fora de linha — comandas não serão impressas.",
  error: "Impressora com erro — comandas não serão impressas.",
};

const DISCONNECTED_TEXT = "Sem impressora conectada — comandas não serão impressas.";

/** The default printer's line, or null when it has nothing to say. */
export function defaultPrinterText(
  disconnected: boolean,
  problem: PrinterProblem | null,
  station: Station | null,
  onBackup: ReadonlyMap<string, string>,
): string | null {
  if (disconnected) return DISCONNECTED_TEXT;
  if (problem === null) return null;
  if (!station?.backup) return PROBLEM_TEXT[problem];
  // A print that went to the backup already says so, with the printer's own words.
  return onBackup.has(station.name) ? null : stationProblemText(station.name, problem);
}
