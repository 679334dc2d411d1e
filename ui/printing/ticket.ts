// Kitchen ticket ("Comanda"): content from an order, column layout, plain-text
// rendering and the ESC/POS byte stream. Pure functions only: this module is
// also imported from node (e2e and benchmarks), so it must not touch the DOM.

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

export type TicketAlign = "left" | "center" | "right";

export type TicketBlock =
  { type: "text"; text: string; align?: TicketAlign; scale?: 2 } | { type: "separator" } | { type: "blank" };

export type CodePage = "cp850" | "cp860";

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

export function buildTicketBlocks(ticket: TicketData, paperWidth: number = 80): TicketBlock[] {
  const columns = columnsForWidth(paperWidth);
  const blocks: TicketBlock[] = [
    text(ticket.restaurantName, "center"),
    { type: "text", text: `Comanda #${ticket.orderNumber}`, align: "center", scale: 2 },
  ];
  if (ticket.orderCode !== "") blocks.push(text(ticket.orderCode, "center"));
  blocks.push(text(formatIssuedAt(ticket.issuedAt), "center"), separator);
  blocks.push(text(`Cliente: ${ticket.customer}`));
  if (ticket.customerPhone !== "") blocks.push(text(`Tel: ${formatPhone(ticket.customerPhone)}`));
  if (ticket.customerAddress !== "") {
    for (const line of wrapWords(`End: ${ticket.customerAddress}`, columns)) blocks.push(text(line));
  }
  if (ticket.paymentMethodLabel !== "") blocks.push(text(`Pagamento: ${ticket.paymentMethodLabel}`));
  if (ticket.changeFor !== null) blocks.push(text(`Troco para: ${formatMoney(ticket.changeFor)}`));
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

  blocks.push(
    separator,
    text(joinLeftRight("Subtotal", formatMoney(subtotal), columns)),
    text(joinLeftRight("Taxa de entrega", formatMoney(ticket.deliveryFee), columns)),
    text(joinLeftRight("TOTAL", formatMoney(ticket.total), columns)),
    separator,
    text("Obrigado", "center"),
    { type: "blank" },
  );
  return blocks;
}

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

export function renderTicketText(ticket: TicketData, options: { paperWidth?: number } = {}): string {
  const paperWidth = options.paperWidth ?? 80;
  const columns = columnsForWidth(paperWidth);
  return buildTicketBlocks(ticket, paperWidth)
    .map((block) => renderLine(block, columns))
    .join("\n");
}

// --- character encoding ---

// Bytes 128.. of each code page, in order; "\0" marks a byte left unused.
const CP850_HIGH = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒáíóúñÑªº¿®¬½¼¡«»";
const CP850_EXTRA: ReadonlyArray<readonly [string, number]> = [
  ["Á", 181],
  ["Â", 182],
  ["À", 183],
  ["©", 184],
  ["¢", 189],
  ["¥", 190],
  ["ã", 198],
  ["Ã", 199],
  ["¤", 207],
  ["Ê", 210],
  ["Ë", 211],
  ["È", 212],
  ["Í", 214],
  ["Î", 215],
  ["Ï", 216],
  ["¦", 221],
  ["Ì", 222],
  ["Ó", 224],
  ["ß", 225],
  ["Ô", 226],
  ["Ò", 227],
  ["õ", 228],
  ["Õ", 229],
  ["µ", 230],
  ["Ú", 233],
  ["Û", 234],
  ["Ù", 235],
  ["ý", 236],
  ["Ý", 237],
  ["¯", 238],
  ["´", 239],
  ["±", 241],
  ["¾", 243],
  ["¶", 244],
  ["§", 245],
  ["÷", 246],
  ["¸", 247],
  ["°", 248],
  ["¨", 249],
  ["·", 250],
  ["¹", 251],
  ["³", 252],
  ["²", 253],
];
const CP860_HIGH = "ÇüéâãàÁçêÊèÍÔìÃÂÉÀÈôõòÚùÌÕÜ¢£Ù\0ÓáíóúñÑªº¿Ò¬½¼¡«»";
const CP860_EXTRA: ReadonlyArray<readonly [string, number]> = [["°", 248]];

const PUNCTUATION: ReadonlyArray<readonly [number, number]> = [
  [0x2013, 45],
  [0x2014, 45],
  [0x2018, 39],
  [0x2019, 39],
  [0x201c, 34],
  [0x201d, 34],
  [0x2026, 46],
  [0x00a0, 32],
  [0x20ac, 69],
];

function buildCodePageMap(
  high: string,
  extra: ReadonlyArray<readonly [string, number]>,
): Map<number, number> {
  const map = new Map<number, number>();
  Array.from(high).forEach((char, index) => {
    if (char !== "\0") map.set(char.codePointAt(0) as number, 128 + index);
  });
  for (const [char, byte] of extra) map.set(char.codePointAt(0) as number, byte);
  // The punctuation map applies only where the code page has no byte of its own.
  for (const [codePoint, byte] of PUNCTUATION) if (!map.has(codePoint)) map.set(codePoint, byte);
  return map;
}

const codePageMaps: Record<CodePage, Map<number, number>> = {
  cp850: buildCodePageMap(CP850_HIGH, CP850_EXTRA),
  cp860: buildCodePageMap(CP860_HIGH, CP860_EXTRA),
};

function mapFor(codePage: string): Map<number, number> {
  return codePage === "cp860" ? codePageMaps.cp860 : codePageMaps.cp850;
}

const QUESTION_MARK = 63;

// Appends the encoding of text to the writer; one byte per code point.
function writeEncoded(out: ByteWriter, value: string, map: Map<number, number>): void {
  out.reserve(value.length);
  for (let i = 0; i < value.length; i++) {
    let code = value.charCodeAt(i);
    if (code >= 32 && code <= 126) {
      out.pushUnchecked(code);
      continue;
    }
    if (code >= 0xd800 && code <= 0xdbff && i + 1 < value.length) {
      const low = value.charCodeAt(i + 1);
      if (low >= 0xdc00 && low <= 0xdfff) {
        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
        i++;
      }
    }
    if (code === 9) out.pushUnchecked(32);
    else out.pushUnchecked(map.get(code) ?? QUESTION_MARK);
  }
}

class ByteWriter {
  private buffer: Uint8Array;
  private length = 0;

  constructor(capacity: number) {
    this.buffer = new Uint8Array(Math.max(16, capacity));
  }

  reserve(extra: number): void {
    const needed = this.length + extra;
    if (needed <= this.buffer.length) return;
    let size = this.buffer.length * 2;
    while (size < needed) size *= 2;
    const grown = new Uint8Array(size);
    grown.set(this.buffer.subarray(0, this.length));
    this.buffer = grown;
  }

  pushUnchecked(byte: number): void {
    this.buffer[this.length++] = byte;
  }

  push(...bytes: number[]): void {
    this.reserve(bytes.length);
    for (const byte of bytes) this.buffer[this.length++] = byte;
  }

  repeat(byte: number, count: number): void {
    this.reserve(count);
    this.buffer.fill(byte, this.length, this.length + count);
    this.length += count;
  }

  bytes(): Uint8Array {
    return this.buffer.slice(0, this.length);
  }
}

export function encodeForCodePage(value: string, codePage: CodePage | string = "cp850"): Uint8Array {
  const out = new ByteWriter(value.length);
  writeEncoded(out, value, mapFor(codePage));
  return out.bytes();
}

const ESC = 27;
const GS = 29;
const LF = 10;
const DASH = 45;

function justification(align: TicketAlign | undefined): number {
  if (align === "center") return 1;
  if (align === "right") return 2;
  return 0;
}

export function encodeTicketBlocks(
  blocks: readonly TicketBlock[],
  columns: number,
  codePage: CodePage | string = "cp850",
): Uint8Array {
  const map = mapFor(codePage);
  const out = new ByteWriter(blocks.length * (columns + 12) + 16);
  out.push(ESC, 64, ESC, 116, codePage === "cp860" ? 3 : 2);
  for (const block of blocks) {
    if (block.type === "text") {
      out.push(ESC, 97, justification(block.align), GS, 33, block.scale === 2 ? 0x11 : 0);
      writeEncoded(out, block.text, map);
      out.push(LF, GS, 33, 0, ESC, 97, 0);
    } else if (block.type === "separator") {
      out.push(ESC, 97, 0, GS, 33, 0);
      out.repeat(DASH, columns);
      out.push(LF);
    } else {
      out.push(LF);
    }
  }
  out.push(LF, LF, LF, GS, 86, 0);
  return out.bytes();
}

export function encodeTicket(
  ticket: TicketData,
  options: { paperWidth?: number; codePage?: CodePage | string } = {},
): Uint8Array {
  const paperWidth = options.paperWidth ?? 80;
  return encodeTicketBlocks(
    buildTicketBlocks(ticket, paperWidth),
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
