import { describe, expect, it } from "vitest";
import {
  buildTicketBlocks,
  columnsForWidth,
  encodeForCodePage,
  encodeTicket,
  encodeTicketBlocks,
  formatIssuedAt,
  formatMoney,
  formatPhone,
  itemLines,
  joinLeftRight,
  renderTicketText,
  sampleTicket,
  ticketFromOrder,
  wrapWords,
  type TicketOrder,
} from "./ticket";
import { interpretEscPos } from "./escpos/interpreter";

// Issue times are printed in the device's zone; pin one so the lines are stable.
process.env.TZ = "America/Sao_Paulo";

const ISSUED = "2026-08-18T15:04:00Z"; // 12:04 in São Paulo

const pad = (n: number) => " ".repeat(n);
const dashes = (n: number) => "-".repeat(n);

function order(overrides: Partial<TicketOrder> = {}): TicketOrder {
  return {
    restaurantTradeName: "  Cantina  ",
    number: 42,
    code: " A-42 ",
    customer: "Ana",
    customerPhone: "",
    customerAddress: "",
    paymentMethodCode: "PIX",
    paymentMethodLabel: "",
    changeCents: null,
    releasedAt: ISSUED,
    deliveryFee: 5,
    total: 35,
    items: [{ quantity: 1, name: "Pizza", lineTotal: 30, note: "", choices: [], addons: [] }],
    ...overrides,
  };
}

function byteIndex(haystack: Uint8Array, needle: number[], from = 0): number {
  outer: for (let i = from; i <= haystack.length - needle.length; i++) {
    for (let j = 0; j < needle.length; j++) if (haystack[i + j] !== needle[j]) continue outer;
    return i;
  }
  return -1;
}

describe("test ticket", () => {
  it("renders at 58 mm exactly as printed on paper", () => {
    const ticket = { ...sampleTicket(), issuedAt: ISSUED };
    const lines = renderTicketText(ticket, { paperWidth: 58 }).split("\n");
    expect(lines).toEqual([
      pad(13) + "Kuvari" + pad(13),
      pad(11) + "Comanda #1" + pad(11),
      pad(11) + "180826-001" + pad(11),
      pad(7) + "18/08/2026, 12:04" + pad(8),
      dashes(32),
      "Cliente: José Açúcar",
      "Pagamento: Pix",
      dashes(32),
      "1x X-Burguer c/ cebola" + pad(5) + "12,50",
      "  Sem pimentão",
      "  Obs: Atenção: quente",
      dashes(32),
      "Subtotal" + pad(19) + "12,50",
      "Taxa de entrega" + pad(13) + "0,00",
      "TOTAL" + pad(22) + "12,50",
      dashes(32),
      pad(12) + "Obrigado" + pad(12),
      "",
    ]);
  });

  it("is issued at the current moment", () => {
    const now = new Date("2026-01-02T03:04:05Z");
    expect(sampleTicket(now).issuedAt).toBe(now.toISOString());
  });
});

describe("from order to ticket", () => {
  it.each([
    [
      "label wins over the code",
      { paymentMethodLabel: " Pix na entrega ", paymentMethodCode: "PIX" },
      "Pix na entrega",
    ],
    ["known code gets the ticket label", { paymentMethodCode: " CREDIT_CARD " }, "Cartao de credito"],
    ["unknown code is printed as is", { paymentMethodCode: "VOUCHER" }, "VOUCHER"],
    ["no code and no label", { paymentMethodCode: "" }, ""],
  ])("payment: %s", (_name, overrides, expected) => {
    expect(ticketFromOrder(order(overrides)).paymentMethodLabel).toBe(expected);
  });

  it.each([
    ["cash with change", { paymentMethodCode: "CASH", changeCents: 50 }, 50],
    ["cash with zero change", { paymentMethodCode: "CASH", changeCents: 0 }, 0],
    ["cash without amount", { paymentMethodCode: "CASH", changeCents: null }, null],
    ["card with an amount", { paymentMethodCode: "DEBIT_CARD", changeCents: 50 }, null],
  ])("change: %s", (_name, overrides, expected) => {
    expect(ticketFromOrder(order(overrides)).changeFor).toBe(expected);
  });

  it("trims, defaults and flattens choices and add-ons", () => {
    const ticket = ticketFromOrder(
      order({
        restaurantTradeName: "   ",
        code: undefined,
        deliveryFee: undefined,
        customerPhone: " 11 99999-9999 ",
        items: [
          {
            quantity: 2,
            name: "Combo",
            lineTotal: 40,
            note: "  sem gelo ",
            choices: [{ groupTitle: "Tamanho", optionName: "Grande" }],
            addons: [
              { groupTitle: "Bebida", optionName: "Suco", quantity: 2 },
              { groupTitle: "Extra", optionName: "Queijo", quantity: 1 },
            ],
          },
        ],
      }),
    );
    expect(ticket).toMatchObject({
      restaurantName: "Kuvari",
      orderCode: "",
      deliveryFee: 0,
      customerPhone: "11 99999-9999",
      items: [
        {
          note: "sem gelo",
          choices: ["Tamanho: Grande"],
          addons: ["Bebida: Suco x2", "Extra: Queijo"],
        },
      ],
    });
  });
});

describe("layout", () => {
  it.each([
    [58, 32],
    [80, 48],
    [76, 48],
    [0, 48],
    [undefined, 48],
  ])("paper %s mm has %i columns", (width, columns) => {
    expect(columnsForWidth(width)).toBe(columns);
  });

  it("omits exactly the missing optional lines", () => {
    const text = renderTicketText(ticketFromOrder(order({ code: "", paymentMethodCode: "" })));
    const lines = text.split("\n");
    expect(lines[2]).toContain("18/08/2026");
    expect(lines.slice(3, 6)).toEqual([dashes(48), "Cliente: Ana", dashes(48)]);
  });

  it("prints phone, wrapped address, payment and change in order", () => {
    const ticket = ticketFromOrder(
      order({
        customerPhone: "+55 (11) 99999-9999",
        customerAddress: "Rua das Laranjeiras muito comprida, 1234, apartamento 56",
        paymentMethodCode: "CASH",
        changeCents: 0,
      }),
    );
    const lines = renderTicketText(ticket, { paperWidth: 58 }).split("\n");
    expect(lines.slice(5, 11)).toEqual([
      "Cliente: Ana",
      "Tel: (55) 11999-9999",
      "End: Rua das Laranjeiras muito",
      "comprida, 1234, apartamento 56",
      "Pagamento: Dinheiro",
      "Troco para: 0,00",
    ]);
  });

  it("uses the order total and sums the line totals for the subtotal", () => {
    const ticket = ticketFromOrder(
      order({
        total: 99,
        items: [
          { quantity: 1, name: "A", lineTotal: 10.1, note: "" },
          { quantity: 1, name: "B", lineTotal: 20.2, note: "" },
        ],
      }),
    );
    const text = renderTicketText(ticket, { paperWidth: 58 });
    expect(text).toContain("Subtotal" + pad(32 - 8 - 5) + "30,30");
    expect(text).toContain("TOTAL" + pad(32 - 5 - 5) + "99,00");
  });

  it("marks only the order number line as double size", () => {
    const blocks = buildTicketBlocks(ticketFromOrder(order()));
    const scaled = blocks.filter((block) => block.type === "text" && block.scale === 2);
    expect(scaled).toEqual([{ type: "text", text: "Comanda #42", align: "center", scale: 2 }]);
    expect(blocks.at(-1)).toEqual({ type: "blank" });
  });
});

describe("word wrapping", () => {
  it.each([
    ["long word at line start stands alone", "abcdefghijkl xy", 10, ["abcdefghij", "kl", "xy"]],
    ["long word after others keeps collecting", "a abcdefghijkl xy", 10, ["a", "abcdefghij", "kl xy"]],
    ["white space collapses", "a\tb\n\nc   d", 20, ["a b c d"]],
    ["indent stays on the first line only", "  Obs: muito bem passado", 12, ["  Obs: muito", "bem passado"]],
    ["indent counts toward the width", "  abcdefghij", 10, ["abcdefghij"]],
    ["empty text is one empty line", "   ", 10, [""]],
    ["width below one keeps the text", "a  b", 0, ["a  b"]],
    ["exact multiple of the width", "abcdefghij", 5, ["abcde", "fghij"]],
  ])("%s", (_name, input, width, expected) => {
    expect(wrapWords(input, width)).toEqual(expected);
  });
});

describe("left and right on one line", () => {
  it.each([
    ["gap fills to the width", "ab", "cd", 8, "ab    cd"],
    ["one space gap", "abc", "def", 7, "abc def"],
    ["no gap: single space, then cut", "abcd", "efgh", 8, "abcd efg"],
  ])("%s", (_name, left, right, columns, expected) => {
    expect(joinLeftRight(left, right, columns)).toBe(expected);
  });
});

describe("item lines", () => {
  it("wraps a long name beside its amount", () => {
    expect(itemLines("2x Pizza grande de calabresa com borda recheada", "1.234,50", 32)).toEqual([
      "2x Pizza grande de" + pad(6) + "1.234,50",
      "calabresa com borda",
      "recheada",
    ]);
  });

  it("never wraps narrower than eight columns", () => {
    const lines = itemLines("Hamburguer artesanal", "123.456.789,00", 20);
    expect(lines).toEqual(["Hamburgu 123.456.789", "er", "artesana", "l"]);
  });

  it("keeps a fitting line whole", () => {
    expect(itemLines("1x Coca", "5,00", 12)).toEqual(["1x Coca 5,00"]);
  });
});

describe("formatting", () => {
  it.each([
    [1234.5, "1.234,50"],
    [0, "0,00"],
    [12.345, "12,35"],
    [1234567.891, "1.234.567,89"],
    [-0.001, "0,00"],
  ])("money %s → %s", (value, expected) => {
    expect(formatMoney(value)).toBe(expected);
  });

  it.each([
    ["+55 (11) 99999-9999", "(55) 11999-9999"],
    ["11999998888", "(11) 99999-8888"],
    ["(11) 3333-4444", "(11) 3333-4444"],
    ["1133334444", "(11) 3333-4444"],
    ["999-999-999", "999-999-999"],
    ["", ""],
  ])("phone %s → %s", (value, expected) => {
    expect(formatPhone(value)).toBe(expected);
  });

  it("prints an unparsable issue date as stored", () => {
    expect(formatIssuedAt("ontem à noite")).toBe("ontem à noite");
    expect(formatIssuedAt(ISSUED)).toBe("18/08/2026, 12:04");
  });
});

describe("ESC/POS stream", () => {
  const bytes = encodeTicket(ticketFromOrder(order()));

  it("starts with initialise and CP850, ends with three feeds and a full cut", () => {
    expect(Array.from(bytes.slice(0, 5))).toEqual([27, 64, 27, 116, 2]);
    expect(Array.from(bytes.slice(-6))).toEqual([10, 10, 10, 29, 86, 0]);
    const cp860 = encodeTicket(ticketFromOrder(order()), { codePage: "cp860" });
    expect(Array.from(cp860.slice(0, 5))).toEqual([27, 64, 27, 116, 3]);
    const other = encodeTicket(ticketFromOrder(order()), { codePage: "latin1" });
    expect(Array.from(other.slice(0, 5))).toEqual([27, 64, 27, 116, 2]);
  });

  it("sends the order number alone at double size and resets after every text block", () => {
    const number = Array.from(encodeForCodePage("Comanda #42"));
    const at = byteIndex(bytes, [27, 97, 1, 29, 33, 17, ...number, 10, 29, 33, 0, 27, 97, 0]);
    expect(at).toBeGreaterThan(0);
    expect(byteIndex(bytes, [29, 33, 17], at + 6)).toBe(-1);
    expect(byteIndex(bytes, [29, 33, 17])).toBe(at + 3);
  });

  it("encodes each block kind exactly", () => {
    const stream = encodeTicketBlocks(
      [
        { type: "text", text: "Oi", align: "right" },
        { type: "separator" },
        { type: "blank" },
        { type: "text", text: "x".repeat(6) },
      ],
      4,
    );
    expect(Array.from(stream)).toEqual([
      ...[27, 64, 27, 116, 2],
      ...[27, 97, 2, 29, 33, 0, 79, 105, 10, 29, 33, 0, 27, 97, 0],
      ...[27, 97, 0, 29, 33, 0, 45, 45, 45, 45, 10],
      10,
      // text blocks are sent whole, never cut to the column count
      ...[27, 97, 0, 29, 33, 0, 120, 120, 120, 120, 120, 120, 10, 29, 33, 0, 27, 97, 0],
      ...[10, 10, 10, 29, 86, 0],
    ]);
  });

  it("turns a line break in the customer name into ? but a note's into a space", () => {
    const ticket = ticketFromOrder(
      order({
        customer: "Ana\nMaria",
        items: [{ quantity: 1, name: "Suco", lineTotal: 5, note: "sem\ngelo" }],
      }),
    );
    const printed = interpretEscPos(encodeTicket(ticket), 48).flatMap((row) =>
      row.kind === "line" ? [row.text] : [],
    );
    expect(printed).toContain("Cliente: Ana?Maria");
    expect(printed).toContain("  Obs: sem gelo");
  });
});

describe("character encoding", () => {
  it.each([
    ["ç ã õ in CP850", "çãõ", "cp850", [135, 198, 228]],
    ["ç ã õ in CP860", "çãõ", "cp860", [135, 132, 148]],
    ["euro in both", "€", "cp850", [69]],
    ["euro in CP860", "€", "cp860", [69]],
    ["emoji is one question mark", "a😀b", "cp850", [97, 63, 98]],
    ["tab is a space, line breaks are ?", "a\tb\r\n", "cp850", [97, 32, 98, 63, 63]],
    ["punctuation", "–—‘’“”…\u00a0", "cp850", [45, 45, 39, 39, 34, 34, 46, 32]],
    ["CP850 edges", "ǻÇ»Á²ƒ", "cp850", [63, 128, 175, 181, 253, 159]],
    ["CP860 skips byte 158", "ÙÓ°", "cp860", [157, 159, 248]],
    ["letters CP860 lacks", "äÖß", "cp860", [63, 63, 63]],
    ["box drawing and eth are not mapped", "─ðþ\u00ad", "cp850", [63, 63, 63, 63]],
    ["unknown code page means CP850", "ã", "utf8", [198]],
    ["lone surrogate", "\ud800x", "cp850", [63, 120]],
  ])("%s", (_name, input, codePage, expected) => {
    expect(Array.from(encodeForCodePage(input, codePage))).toEqual(expected);
  });

  it("maps 91 characters in CP850 and 48 in CP860, all to high bytes", () => {
    const mapped = (codePage: string) => {
      const bytes: number[] = [];
      for (let code = 0xa0; code < 0x2200; code++) {
        if (code >= 0x2013 && code <= 0x20ac) continue; // the shared punctuation
        const byte = encodeForCodePage(String.fromCodePoint(code), codePage)[0];
        if (byte !== 63 && code !== 0xa0) bytes.push(byte);
      }
      return bytes;
    };
    const cp850 = mapped("cp850");
    const cp860 = mapped("cp860");
    expect(cp850).toHaveLength(91);
    expect(new Set(cp850).size).toBe(91);
    expect(cp860).toHaveLength(48);
    expect(cp860).not.toContain(158);
    expect(Math.min(...cp850, ...cp860)).toBe(128);
  });
});
