// Kitchen ticket ("Comanda"): content from an order, column layout, plain-text
// rendering and the ESC/POS byte stream. Pure functions only: this module is
// also imported from node (e2e and benchmarks), so it must not touch the DOM.

import { ByteWriter } from "./escpos/byteWriter";
import { codePageNamed, codeTableNumber, writeEncoded, type CodePage } from "./escpos/codePages";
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
  characterSize,
  justifications,
} from "./escpos/commands";

export interface TicketItem {
  quantity: number;
  name: string;
  lineTotal: number;
  note: string;
  choices: string[];
  addons: string[];
}

export interface TicketData {
  restaurantName: string;
  orderNumber: number;
  orderCode: string;
  customer: string;
  customerPhone: string;
  customerAddress: string;
  paymentMethodLabel: string;
  changeFor: number | null;
  issuedAt: string;
  deliveryFee: number;
  total: number;
  items: TicketItem[];
}

/**
 * What a station's ticket adds to the usual one (kitchen stations); none of it is set on the ticket
 * of a computer with the one default station, which prints exactly as before.
 */
export interface TicketMarks {
  /** "HH:MM" of this print when the station's ticket was printed before. */
  reprintAt?: string;
  /** The station's name, under the order number. */
  station?: string;
  /** Printed on the station's backup printer. */
  backup?: boolean;
  /** Payment lines and totals stay on the first station's ticket. */
  withoutTotals?: boolean;
  /** The whole order's subtotal, for a ticket that holds only some of its items. */
  subtotal?: number;
}

export type TicketAlign = "left" | "center" | "right";

export type TicketBlock =
  { type: "text"; text: string; align?: TicketAlign; scale?: 2 } | { type: "separator" } | { type: "blank" };

export type { CodePage } from "./escpos/codePages";
export { encodeForCodePage } from "./escpos/codePages";

// The order fields the ticket reads; the API's Order record satisfies this shape.
export interface TicketOrderOption {
  groupTitle: string;
  optionName: string;
}

export interface TicketOrderAddon extends TicketOrderOption {
  quantity: number;
}

export interface TicketOrderItem {
  quantity: number;
  name: string;
  lineTotal: number;
  note?: string | null;
  choices?: readonly TicketOrderOption[] | null;
  addons?: readonly TicketOrderAddon[] | null;
}

export interface TicketOrder {
  restaurantTradeName?: string | null;
  number: number;
  code?: string | null;
  customer: string;
  customerPhone?: string | null;
  customerAddress?: string | null;
  paymentMethodCode?: string | null;
  paymentMethodLabel?: string | null;
  changeCents?: number | null;
  releasedAt: string;
  deliveryFee?: number | null;
  total: number;
  items?: readonly TicketOrderItem[] | null;
}

// Written without accents on purpose: the ticket keeps to plain ASCII here.
export const ticketPaymentLabels: Readonly<Record<string, string>> = {
  PIX: "Pix",
  CASH: "Dinheiro",
  CREDIT_CARD: "Cartao de credito",
  DEBIT_CARD: "Cartao de debito",
  FOOD_CARD: "Cartao alimentacao",
};

function trimmed(value: string | null | undefined): string {
  return typeof value === "string" ? value.trim() : "";
}

function optionText(option: TicketOrderOption): string {
  return `${option.groupTitle}: ${option.optionName}`;
}

export function ticketFromOrder(order: TicketOrder): TicketData {
  const paymentCode = trimmed(order.paymentMethodCode);
  const paymentLabel =
    trimmed(order.paymentMethodLabel) || ticketPaymentLabels[paymentCode] || (order.paymentMethodCode ?? "");
  const changeCents = order.changeCents;
  return {
    restaurantName: trimmed(order.restaurantTradeName) || "Kuvari",
    orderNumber: order.number,
    orderCode: trimmed(order.code),
    customer: order.customer,
    customerPhone: trimmed(order.customerPhone),
    customerAddress: trimmed(order.customerAddress),
    paymentMethodLabel: paymentLabel,
    changeFor: paymentCode === "CASH" && typeof changeCents === "number" ? changeCents : null,
    issuedAt: order.releasedAt,
    deliveryFee: order.deliveryFee ?? 0,
    total: order.total,
    items: (order.items ?? []).map((item) => ({
      quantity: item.quantity,
      name: item.name,
      lineTotal: item.lineTotal,
      note: trimmed(item.note),
      choices: (item.choices ?? []).map(optionText),
      addons: (item.addons ?? []).map((addon) =>
        addon.quantity > 1 ? `${optionText(addon)} x${addon.quantity}` : optionText(addon),
      ),
    })),
  };
}

export function columnsForWidth(paperWidth?: number): number {
  return paperWidth === 58 ? 32 : 48;
}

let moneyFormat: Intl.NumberFormat | undefined;

export function formatMoney(value: number): string {
  moneyFormat ??= new Intl.NumberFormat("pt-BR", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  // Avoid "-0,00" for amounts that round to zero.
  const rounded = Math.round(value * 100) / 100;
  return moneyFormat.format(rounded === 0 ? 0 : rounded);
}

let issuedAtFormat: Intl.DateTimeFormat | undefined;

export function formatIssuedAt(value: string): string {
  const time = Date.parse(value);
  if (Number.isNaN(time)) return value;
  issuedAtFormat ??= new Intl.DateTimeFormat("pt-BR", {
    day: "2-digit",
    month: "2-digit",
    year: "numeric",
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  });
  return issuedAtFormat.format(time);
}

export function formatPhone(value: string): string {
  const digits = value.replace(/\D/g, "").slice(0, 11);
  if (digits.length === 11) return `(${digits.slice(0, 2)}) ${digits.slice(2, 7)}-${digits.slice(7)}`;
  if (digits.length === 10) return `(${digits.slice(0, 2)}) ${digits.slice(2, 6)}-${digits.slice(6)}`;
  return value;
}

function chunks(word: string, width: number): string[] {
  const pieces: string[] = [];
  for (let at = 0; at < word.length; at += width) pieces.push(word.slice(at, at + width));
  return pieces;
}

export function wrapWords(text: string, width: number): string[] {
  if (width < 1) return [text];
  const indent = /^ */.exec(text)?.[0] ?? "";
  const words = text.split(/\s+/).filter((word) => word.length > 0);
  const lines: string[] = [];
  let current = "";
  for (const word of words) {
    if (current === "") {
      const lead = lines.length === 0 ? indent : "";
      if (lead.length + word.length <= width) {
        current = lead + word;
      } else {
        lines.push(...chunks(word, width));
      }
      continue;
    }
    if (current.length + 1 + word.length <= width) {
      current += ` ${word}`;
      continue;
    }
    lines.push(current);
    if (word.length <= width) {
      current = word;
    } else {
      const pieces = chunks(word, width);
      current = pieces.pop() ?? "";
      lines.push(...pieces);
    }
  }
  if (current !== "") lines.push(current);
  return lines.length > 0 ? lines : [""];
}

export function joinLeftRight(left: string, right: string, columns: number): string {
  const gap = columns - left.length - right.length;
  if (gap >= 1) return left + " ".repeat(gap) + right;
  return `${left} ${right}`.slice(0, columns);
}

export function itemLines(text: string, amount: string, columns: number): string[] {
  if (text.length + 1 + amount.length <= columns) return [joinLeftRight(text, amount, columns)];
  const wrapped = wrapWords(text, Math.max(8, columns - amount.length - 1));
  return [joinLeftRight(wrapped[0] ?? "", amount, columns), ...wrapped.slice(1)];
}

function text(value: string, align?: TicketAlign): TicketBlock {
  return align ? { type: "text", text: value, align } : { type: "text", text: value };
}

const separator: TicketBlock = { type: "separator" };

export function buildTicketBlocks(
  ticket: TicketData,
  paperWidth: number = 80,
  marks: TicketMarks = {},
): TicketBlock[] {
  const columns = columnsForWidth(paperWidth);
  const blocks: TicketBlock[] = [];
  if (marks.reprintAt !== undefined) blocks.push(text(`REIMPRESSÃO ${marks.reprintAt}`, "center"));
  blocks.push(text(ticket.restaurantName, "center"), {
    type: "text",
    text: `Comanda #${ticket.orderNumber}`,
    align: "center",
    scale: 2,
  });
  if (marks.station !== undefined) blocks.push(text(marks.station, "center"));
  if (marks.backup) blocks.push(text("Impressora reserva", "center"));
  if (ticket.orderCode !== "") blocks.push(text(ticket.orderCode, "center"));
  blocks.push(text(formatIssuedAt(ticket.issuedAt), "center"), separator);
  blocks.push(text(`Cliente: ${ticket.customer}`));
  if (ticket.customerPhone !== "") blocks.push(text(`Tel: ${formatPhone(ticket.customerPhone)}`));
  if (ticket.customerAddress !== "") {
    for (const line of wrapWords(`End: ${ticket.customerAddress}`, columns)) blocks.push(text(line));
  }
  if (!marks.withoutTotals) {
    if (ticket.paymentMethodLabel !== "") blocks.push(text(`Pagamento: ${ticket.paymentMethodLabel}`));
    if (ticket.changeFor !== null) blocks.push(text(`Troco para: ${formatMoney(ticket.changeFor)}`));
  }
  blocks.push(separator);

  let subtotal = 0;
  for (const item of ticket.items) {
    subtotal += item.lineTotal;
    for (const line of itemLines(`${item.quantity}x ${item.name}`, formatMoney(item.lineTotal), columns)) {
      blocks.push(text(line));
    }
    const subEntries = [...item.choices, ...item.addons].map((entry) => `  ${entry}`);
    if (item.note !== "") subEntries.push(`  Obs: ${item.note}`);
    for (const entry of subEntries) {
      for (const line of wrapWords(entry, columns)) blocks.push(text(line));
    }
  }

  if (!marks.withoutTotals) {
    blocks.push(
      separator,
      text(joinLeftRight("Subtotal", formatMoney(marks.subtotal ?? subtotal), columns)),
      text(joinLeftRight("Taxa de entrega", formatMoney(ticket.deliveryFee), columns)),
      text(joinLeftRight("TOTAL", formatMoney(ticket.total), columns)),
    );
  }
  blocks.push(separator, text("Obrigado", "center"), { type: "blank" });
  return blocks;
}

const DASH = 45;

function renderLine(block: TicketBlock, columns: number): string {
  if (block.type === "blank") return "";
  if (block.type === "separator") return "-".repeat(columns);
  const line = block.text.length > columns ? block.text.slice(0, columns) : block.text;
  const pad = Math.max(0, columns - line.length);
  if (block.align === "center") {
    const before = Math.floor(pad / 2);
    return " ".repeat(before) + line + " ".repeat(pad - before);
  }
  if (block.align === "right") return " ".repeat(pad) + line;
  return line;
}

export function renderTicketText(
  ticket: TicketData,
  options: { paperWidth?: number; marks?: TicketMarks } = {},
): string {
  const paperWidth = options.paperWidth ?? 80;
  const columns = columnsForWidth(paperWidth);
  return buildTicketBlocks(ticket, paperWidth, options.marks)
    .map((block) => renderLine(block, columns))
    .join("\n");
}

function justification(align: TicketAlign | undefined): number {
  return Math.max(0, justifications.indexOf(align ?? "left"));
}

export function encodeTicketBlocks(
  blocks: readonly TicketBlock[],
  columns: number,
  codePage: CodePage | string = "cp850",
): Uint8Array {
  const out = new ByteWriter(blocks.length * (columns + 12) + 16);
  out.push(ESC, INITIALISE, ESC, SELECT_CODE_TABLE, codeTableNumber[codePageNamed(codePage)]);
  const normal = characterSize(1, 1);
  for (const block of blocks) {
    if (block.type === "text") {
      const size = block.scale === 2 ? characterSize(2, 2) : normal;
      out.push(ESC, JUSTIFY, justification(block.align), GS, CHARACTER_SIZE, size);
      writeEncoded(out, block.text, codePage);
      out.push(LF, GS, CHARACTER_SIZE, normal, ESC, JUSTIFY, 0);
    } else if (block.type === "separator") {
      out.push(ESC, JUSTIFY, 0, GS, CHARACTER_SIZE, normal);
      out.repeat(DASH, columns);
      out.push(LF);
    } else {
      out.push(LF);
    }
  }
  out.push(LF, LF, LF, GS, CUT, FULL_CUT);
  return out.bytes();
}

export function encodeTicket(
  ticket: TicketData,
  options: { paperWidth?: number; codePage?: CodePage | string; marks?: TicketMarks } = {},
): Uint8Array {
  const paperWidth = options.paperWidth ?? 80;
  return encodeTicketBlocks(
    buildTicketBlocks(ticket, paperWidth, options.marks),
    columnsForWidth(paperWidth),
    options.codePage ?? "cp850",
  );
}

// The fixed test ticket of the printer settings screens, issued now.
export function sampleTicket(now: Date = new Date()): TicketData {
  return {
    restaurantName: "Kuvari",
    orderNumber: 1,
    orderCode: "180826-001",
    customer: "José Açúcar",
    customerPhone: "",
    customerAddress: "",
    paymentMethodLabel: "Pix",
    changeFor: null,
    issuedAt: now.toISOString(),
    deliveryFee: 0,
    total: 12.5,
    items: [
      {
        quantity: 1,
        name: "X-Burguer c/ cebola",
        lineTotal: 12.5,
        note: "Atenção: quente",
        choices: ["Sem pimentão"],
        addons: [],
      },
    ],
  };
}
