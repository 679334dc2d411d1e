// The sample ticket a "Testar" sent, drawn from its bytes as the printer gives it out.

import { PaperPreview } from "../escpos/PaperPreview";
import { columnsForWidth, encodeTicket, sampleTicket } from "../ticket";

export interface TestTicket {
  bytes: Uint8Array;
  columns: number;
}

export function testTicket(paperWidth: number): TestTicket {
  return { bytes: encodeTicket(sampleTicket(), { paperWidth }), columns: columnsForWidth(paperWidth) };
}

export function TestTicketPreview({ ticket }: { ticket: TestTicket | null }) {
  if (!ticket) return null;
  return (
    <div className="grid gap-1">
      <p className="text-xs text-slate-500">Comanda de teste, como sai na impressora:</p>
      <PaperPreview bytes={ticket.bytes} columns={ticket.columns} label="Prévia da comanda de teste" />
    </div>
  );
}
