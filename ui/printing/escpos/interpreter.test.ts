import { describe, expect, it } from "vitest";
import { columnsForWidth, encodeTicket, encodeTicketBlocks, renderTicketText, sampleTicket } from "../ticket";
import { interpretEscPos, type PaperLine, type PaperRow } from "./interpreter";

const ISSUED = new Date("2026-08-18T15:04:00Z");

// A printed line as plain text in normal-width cells, justified the way the text rendering pads it.
function plain(line: PaperLine, columns: number): string {
  const pad = Math.max(0, columns - line.text.length);
  if (line.align === "center") {
    const before = Math.floor(pad / 2);
    return " ".repeat(before) + line.text + " ".repeat(pad - before);
  }
  return line.align === "right" ? " ".repeat(pad) + line.text : line.text;
}

const lines = (rows: PaperRow[]) => rows.filter((row): row is PaperLine => row.kind === "line");
const unknowns = (rows: PaperRow[]) => rows.filter((row) => row.kind === "unknown");

describe("reading the sample ticket back", () => {
  it.each([58, 80])(
    "gives the text rendering line for line at %i mm, the order number at double size",
    (width) => {
      const columns = columnsForWidth(width);
      const rows = interpretEscPos(encodeTicket(sampleTicket(ISSUED), { paperWidth: width }), columns);
      const expected = renderTicketText(sampleTicket(ISSUED), { paperWidth: width }).split("\n");

      expect(unknowns(rows)).toEqual([]);
      const printed = lines(rows);
      // The three feeds before the cut are empty lines of their own.
      expect(printed.map((line) => plain(line, columns))).toEqual([...expected, "", "", ""]);
      expect(rows.at(-1)).toEqual({ kind: "cut" });

      const big = printed.filter((line) => line.width !== 1 || line.height !== 1);
      expect(big).toEqual([{ kind: "line", text: "Comanda #1", align: "center", width: 2, height: 2 }]);
      expect(printed.find((line) => line.text.includes("Açúcar"))?.text).toBe("Cliente: José Açúcar");
    },
  );

  it("decodes the code page the stream selects", () => {
    const blocks = [{ type: "text" as const, text: "Pão, maçã e açaí à vontade" }];
    for (const codePage of ["cp850", "cp860"]) {
      const rows = interpretEscPos(encodeTicketBlocks(blocks, 32, codePage), 32);
      expect(lines(rows)[0].text).toBe("Pão, maçã e açaí à vontade");
    }
  });

  it("breaks a line longer than the paper as the printer does, in cells of the line's size", () => {
    const rows = interpretEscPos(
      encodeTicketBlocks(
        [
          { type: "text", text: "Cliente: Maria Aparecida dos Santos", align: "right" },
          { type: "text", text: "Comanda #123456789", align: "center", scale: 2 },
        ],
        16,
      ),
      16,
    );
    expect(lines(rows).map((line) => [line.text, line.align, line.width])).toEqual([
      ["Cliente: Maria A", "right", 1],
      ["parecida dos San", "right", 1],
      ["tos", "right", 1],
      ["Comanda ", "center", 2],
      ["#1234567", "center", 2],
      ["89", "center", 2],
      ["", "left", 1],
      ["", "left", 1],
      ["", "left", 1],
    ]);
  });
});

describe("bytes it was not made for", () => {
  const ESC = 27;
  const GS = 29;
  const start = [ESC, 64, ESC, 116, 2];

  it.each([
    [
      "an unknown command and its argument",
      [...start, ESC, 66, 1, 10],
      [
        { offset: 5, bytes: [ESC, 66] },
        { offset: 7, bytes: [1] },
      ],
      [""],
    ],
    [
      "an unknown code table, then an accented byte",
      [ESC, 116, 16, 135, 10],
      [
        { offset: 0, bytes: [ESC, 116] },
        { offset: 2, bytes: [16] },
        { offset: 3, bytes: [135] },
      ],
      ["\ufffd"],
    ],
    [
      "an accented byte before any code table",
      [ESC, 64, 135, 65, 10],
      [{ offset: 2, bytes: [135] }],
      ["\ufffdA"],
    ],
    [
      "a byte CP850 has but the encoder never sends",
      [...start, 176, 10],
      [{ offset: 5, bytes: [176] }],
      ["\ufffd"],
    ],
    ["a control byte", [...start, 65, 9, 66, 10], [{ offset: 6, bytes: [9] }], ["AB"]],
    [
      "another cut",
      [...start, GS, 86, 66, 3],
      [
        { offset: 5, bytes: [GS, 86] },
        { offset: 8, bytes: [3] },
      ],
      ["B"],
    ],
    ["a command cut short", [...start, 65, 10, GS], [{ offset: 7, bytes: [GS] }], ["A"]],
    [
      "a size change inside a line",
      [...start, 65, GS, 33, 17, 66, 10],
      [{ offset: 6, bytes: [GS, 33, 17] }],
      ["AB"],
    ],
    [
      "a reset that drops a line not yet fed",
      [...start, 65, ESC, 64, 66, 10],
      [{ offset: 6, bytes: [ESC, 64] }],
      ["B"],
    ],
  ])("shows %s at its place", (_name, bytes, expectedUnknown, expectedText) => {
    const rows = interpretEscPos(bytes, 32);
    expect(unknowns(rows)).toEqual(expectedUnknown.map((entry) => ({ kind: "unknown", ...entry })));
    expect(lines(rows).map((line) => line.text)).toEqual(expectedText);
  });

  it("keeps an unknown command where it stood among the lines", () => {
    const rows = interpretEscPos([...start, 65, 10, ESC, 112, 66, 10], 32);
    expect(rows.map((row) => row.kind)).toEqual(["line", "unknown", "line"]);
  });
});
