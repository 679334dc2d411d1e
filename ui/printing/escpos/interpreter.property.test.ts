// Every ticket the encoder can write reads back whole: no byte the interpreter does not understand, and the
// paper it gives out is the ticket's blocks in order, each broken at the paper's width in cells of its size,
// with the characters the code page has and "?" for the rest.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import {
  buildTicketBlocks,
  columnsForWidth,
  encodeTicket,
  type CodePage,
  type TicketBlock,
  type TicketData,
} from "../ticket";
import { interpretEscPos, type PaperRow } from "./interpreter";

// Portuguese letters and signs both code pages hold; the rest of the alphabet is outside them.
const PORTUGUESE = "áàâãéêíóôõúüçÁÀÂÃÉÊÍÓÔÕÚÜÇºª";
const OUTSIDE = ["€", "🍔", "\n", "\r", "\u0000", "\u0301", "→", "\u00ad"];
const PRINTABLE_ASCII = Array.from({ length: 95 }, (_, i) => String.fromCharCode(32 + i));

const character = fc.oneof(
  { arbitrary: fc.constantFrom(...PRINTABLE_ASCII), weight: 8 },
  { arbitrary: fc.constantFrom(...PORTUGUESE), weight: 3 },
  { arbitrary: fc.constantFrom(...OUTSIDE, "\t"), weight: 1 },
);
const text = (maxLength: number) => fc.array(character, { maxLength }).map((chars) => chars.join(""));
const cents = fc.integer({ min: -100_000, max: 10_000_000 }).map((n) => n / 100);

const item = fc.record({
  quantity: fc.integer({ min: 1, max: 999 }),
  name: text(60),
  lineTotal: cents,
  note: text(80),
  choices: fc.array(text(40), { maxLength: 3 }),
  addons: fc.array(text(40), { maxLength: 3 }),
});

const ticket: fc.Arbitrary<TicketData> = fc.record({
  restaurantName: text(70),
  orderNumber: fc.integer({ min: 0, max: 99_999_999 }),
  orderCode: text(20),
  customer: text(60),
  customerPhone: text(16),
  customerAddress: text(120),
  paymentMethodLabel: text(20),
  changeFor: fc.option(cents, { nil: null }),
  issuedAt: fc.oneof(
    fc
      .date({ min: new Date("2000-01-01"), max: new Date("2100-01-01"), noInvalidDate: true })
      .map((d) => d.toISOString()),
    text(30),
  ),
  deliveryFee: cents,
  total: cents,
  items: fc.array(item, { maxLength: 6 }),
});

// Signs the code pages lack print as their nearest ASCII.
const SUBSTITUTES: Readonly<Record<string, string>> = { "\t": " ", "€": "E" };

// What the printer gives out for one character of the text.
function printedAs(char: string): string {
  if (char in SUBSTITUTES) return SUBSTITUTES[char];
  const code = char.charCodeAt(0);
  if (char.length === 1 && code >= 32 && code <= 126) return char;
  return PORTUGUESE.includes(char) ? char : "?";
}

function lines(textOf: string, cells: number): string[] {
  const printed = Array.from(textOf, printedAs).join("");
  const out: string[] = [];
  let rest = printed;
  do {
    out.push(rest.slice(0, cells));
    rest = rest.slice(cells);
  } while (rest.length > 0);
  return out;
}

function expectedPaper(blocks: TicketBlock[], columns: number): PaperRow[] {
  const rows: PaperRow[] = [];
  const line = (value: string, align: "left" | "center" | "right" = "left", size = 1): PaperRow => ({
    kind: "line",
    text: value,
    align,
    width: size,
    height: size,
  });
  for (const block of blocks) {
    if (block.type === "blank") rows.push(line(""));
    else if (block.type === "separator") rows.push(line("-".repeat(columns)));
    else {
      const size = block.scale ?? 1;
      for (const piece of lines(block.text, Math.floor(columns / size)))
        rows.push(line(piece, block.align, size));
    }
  }
  rows.push(line(""), line(""), line(""), { kind: "cut" });
  return rows;
}

describe("the interpreter reading back what the encoder writes", () => {
  it("gives every ticket's blocks, for both paper widths and code pages", () => {
    fc.assert(
      fc.property(
        ticket,
        fc.constantFrom(58, 80),
        fc.constantFrom<CodePage>("cp850", "cp860"),
        (data, paperWidth, codePage) => {
          const columns = columnsForWidth(paperWidth);
          const rows = interpretEscPos(encodeTicket(data, { paperWidth, codePage }), columns);
          expect(rows).toEqual(expectedPaper(buildTicketBlocks(data, paperWidth), columns));
        },
      ),
      { numRuns: 300 },
    );
  });
});
