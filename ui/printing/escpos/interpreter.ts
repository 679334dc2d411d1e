// Reads an ESC/POS stream back as the paper a printer would give out: exactly
// the commands the ticket encoder sends, nothing more. Whatever else is found
// becomes an "unknown" row at its place, so a preview never shows bytes as
// understood when they were not. Pure, like the encoder: also used from node.

import { highByteChar, type CodePage } from "./codePages";
import {
  CHARACTER_SIZE,
  CUT,
  ESC,
  FULL_CUT,
  GS,
  INITIALISE,
  JUSTIFY,
  LF,
  SELECT_CODE_TABLE,
  justifications,
  type Justification,
} from "./commands";

/** One printed line, already broken at the paper's width as the printer does. */
export interface PaperLine {
  kind: "line";
  text: string;
  align: Justification;
  /** Character width and height multipliers (GS !). */
  width: number;
  height: number;
}

export type PaperRow = PaperLine | { kind: "cut" } | { kind: "unknown"; offset: number; bytes: number[] };

const CODE_TABLES: Readonly<Record<number, CodePage>> = { 2: "cp850", 3: "cp860" };
const NOT_PRINTED = "\ufffd";

interface PrinterState {
  align: Justification;
  width: number;
  height: number;
  /** null until ESC t picks a table this interpreter knows (the printer's own default is not one). */
  codePage: CodePage | null;
}

const initial = (): PrinterState => ({ align: "left", width: 1, height: 1, codePage: null });

class Printer {
  readonly rows: PaperRow[] = [];
  private state = initial();
  private pending = "";
  /** The layout of the line being filled, fixed by its first character. */
  private lineLayout: PrinterState | null = null;

  constructor(private readonly columns: number) {}

  unknown(offset: number, bytes: ArrayLike<number>): void {
    this.rows.push({ kind: "unknown", offset, bytes: Array.from(bytes) });
  }

  /** ESC @ also drops a line not yet fed: that loss is reported. */
  initialise(offset: number): void {
    if (this.lineLayout !== null) this.unknown(offset, [ESC, INITIALISE]);
    this.pending = "";
    this.lineLayout = null;
    this.state = initial();
  }

  setCodePage(codePage: CodePage): void {
    this.state.codePage = codePage;
  }

  get codePage(): CodePage | null {
    return this.state.codePage;
  }

  /** A change of layout counts only at the start of a line; later it is reported. */
  setLayout(change: Partial<PrinterState>, offset: number, bytes: number[]): void {
    if (this.lineLayout !== null) this.unknown(offset, bytes);
    this.state = { ...this.state, ...change };
  }

  print(char: string): void {
    this.lineLayout ??= { ...this.state };
    this.pending += char;
  }

  feed(): void {
    const layout = this.lineLayout ?? this.state;
    const perLine = Math.max(1, Math.floor(this.columns / layout.width));
    const { align, width, height } = layout;
    let rest = this.pending;
    do {
      this.rows.push({ kind: "line", text: rest.slice(0, perLine), align, width, height });
      rest = rest.slice(perLine);
    } while (rest.length > 0);
    this.pending = "";
    this.lineLayout = null;
  }

  cut(): void {
    if (this.lineLayout !== null) this.feed();
    this.rows.push({ kind: "cut" });
  }

  finish(): PaperRow[] {
    if (this.lineLayout !== null) this.feed();
    return this.rows;
  }
}

/** Runs the command at `at`; returns how many bytes it took, or 0 when it is not one we send. */
function command(printer: Printer, bytes: ArrayLike<number>, at: number): number {
  const [lead, name, arg] = [bytes[at], bytes[at + 1], bytes[at + 2]];
  if (lead === ESC && name === INITIALISE) {
    printer.initialise(at);
    return 2;
  }
  if (arg === undefined) return 0;
  if (lead === ESC && name === SELECT_CODE_TABLE && CODE_TABLES[arg]) {
    printer.setCodePage(CODE_TABLES[arg]);
    return 3;
  }
  if (lead === ESC && name === JUSTIFY && arg < justifications.length) {
    printer.setLayout({ align: justifications[arg] }, at, [lead, name, arg]);
    return 3;
  }
  if (lead === GS && name === CHARACTER_SIZE && (arg & 0x88) === 0) {
    printer.setLayout({ width: (arg >> 4) + 1, height: (arg & 7) + 1 }, at, [lead, name, arg]);
    return 3;
  }
  if (lead === GS && name === CUT && arg === FULL_CUT) {
    printer.cut();
    return 3;
  }
  return 0;
}

function character(printer: Printer, byte: number): string | null {
  if (byte >= 32 && byte <= 126) return String.fromCharCode(byte);
  if (byte < 128 || printer.codePage === null) return null;
  return highByteChar(byte, printer.codePage);
}

/** The paper a stream gives out at this many columns, top to bottom. */
export function interpretEscPos(bytes: ArrayLike<number>, columns: number): PaperRow[] {
  const printer = new Printer(columns);
  let at = 0;
  while (at < bytes.length) {
    const byte = bytes[at];
    if (byte === LF) {
      printer.feed();
      at += 1;
      continue;
    }
    if (byte === ESC || byte === GS) {
      const used = command(printer, bytes, at);
      if (used === 0) printer.unknown(at, Array.prototype.slice.call(bytes, at, at + 2) as number[]);
      at += Math.max(used, 2);
      continue;
    }
    const char = character(printer, byte);
    if (char === null) printer.unknown(at, [byte]);
    // A byte from the upper half still prints some glyph: keep its place in the line.
    if (char !== null || byte >= 128) printer.print(char ?? NOT_PRINTED);
    at += 1;
  }
  return printer.finish();
}
