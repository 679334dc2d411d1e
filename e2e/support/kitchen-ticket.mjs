// The UI's own ticket encoder and ESC/POS interpreter (pure TypeScript) compiled with the UI's
// tsc, so that end-to-end suites and benchmarks compare the bytes at the printer with what the
// encoder makes of an order, and read them back as the app's preview does. CommonJS output lets
// the modules' extensionless imports of each other resolve under node.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { repoRoot } from "./paths.mjs";

const require = createRequire(import.meta.url);
let loaded;

export function loadTicketModule() {
  loaded ??= (async () => {
    const out = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-ticket-"));
    try {
      const printing = path.join(repoRoot, "ui/printing");
      execFileSync(
        path.join(repoRoot, "ui/node_modules/.bin/tsc"),
        [
          path.join(printing, "ticket.ts"),
          path.join(printing, "escpos/interpreter.ts"),
          ...["--outDir", out, "--rootDir", printing],
          ...["--module", "commonjs", "--target", "es2022", "--lib", "es2023"],
          "--skipLibCheck",
        ],
        { cwd: out, stdio: ["ignore", "pipe", "inherit"] },
      );
      // Node reads a .js file beside no package.json as CommonJS.
      return {
        ...require(path.join(out, "ticket.js")),
        ...require(path.join(out, "escpos/interpreter.js")),
      };
    } finally {
      fs.rmSync(out, { recursive: true, force: true });
    }
  })();
  return loaded;
}

const bySortOrder = (list) =>
  [...(list ?? [])].sort((a, b) => (a.sort_order ?? 0) - (b.sort_order ?? 0));
const reais = (cents) => (typeof cents === "number" ? cents / 100 : 0);

/** The backend's order record as the UI maps it, in the fields the ticket reads. */
export function ticketOrderOf(raw) {
  const option = (entry) => ({
    groupTitle: entry.group_title ?? "",
    optionName: entry.option_name ?? "",
  });
  return {
    restaurantTradeName: raw.restaurant_trade_name ?? "",
    number: raw.daily_number > 0 ? raw.daily_number : raw.number,
    code: raw.code ?? "",
    customer: raw.customer_name ?? "",
    customerPhone: raw.customer_phone ?? "",
    customerAddress: raw.customer_address ?? "",
    paymentMethodCode: raw.payment_method_code ?? "",
    paymentMethodLabel: raw.payment_method_label ?? "",
    changeCents:
      typeof raw.change_cents === "number" ? raw.change_cents / 100 : null,
    releasedAt: raw.created_at ?? "",
    deliveryFee: reais(raw.delivery_fee_cents),
    total: reais(raw.total_cents),
    items: bySortOrder(raw.items).map((item) => ({
      quantity: item.quantity,
      name: item.dish_name ?? "",
      lineTotal: reais(item.line_total_cents),
      note: item.note ?? "",
      choices: bySortOrder(item.choices).map(option),
      addons: bySortOrder(item.addons).map((addon) => ({
        ...option(addon),
        quantity: addon.quantity,
      })),
    })),
  };
}

/** The bytes the app must send for this backend order at this paper width. */
export async function expectedTicketBytes(rawOrder, paperWidth = 80) {
  const { encodeTicket, ticketFromOrder } = await loadTicketModule();
  return [
    ...encodeTicket(ticketFromOrder(ticketOrderOf(rawOrder)), { paperWidth }),
  ];
}
