#!/usr/bin/env node
// Time to lay out and encode the ESC/POS stream of a large kitchen ticket:
// a 100-item order with choices, add-ons and notes at 80 mm paper.
//   node bench/ticket/encode.mjs [runs]
// The ticket module is pure TypeScript; it is compiled on the fly with the UI's
// own tsc into a temporary folder, so nothing here needs a bundler.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const repo = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../..",
);
const runs = Number(process.argv[2] ?? 2000);

async function loadTicketModule() {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-ticket-"));
  const tsc = path.join(repo, "ui/node_modules/.bin/tsc");
  // Run from the temporary folder: no tsconfig.json there to conflict with
  // the file named on the command line.
  execFileSync(
    tsc,
    [
      path.join(repo, "ui/printing/ticket.ts"),
      "--outDir",
      out,
      "--module",
      "esnext",
      "--target",
      "es2022",
      "--lib",
      "es2023",
      "--skipLibCheck",
    ],
    { cwd: out, stdio: ["ignore", "pipe", "inherit"] },
  );
  const compiled = path.join(out, "ticket.mjs");
  fs.renameSync(path.join(out, "ticket.js"), compiled);
  try {
    return await import(pathToFileURL(compiled).href);
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
}

function bigOrder() {
  const items = [];
  for (let i = 1; i <= 100; i++) {
    items.push({
      quantity: (i % 3) + 1,
      name: `Pizza especial de calabresa com borda recheada nº ${i}`,
      lineTotal: 39.9 * ((i % 3) + 1),
      note:
        i % 2 ? "Sem cebola, bem passada — cortar em 8 pedaços, por favor" : "",
      choices: [
        { groupTitle: "Tamanho", optionName: "Grande" },
        { groupTitle: "Massa", optionName: "Fina e crocante" },
      ],
      addons: [
        { groupTitle: "Bebida", optionName: "Suco de laranja", quantity: 2 },
        { groupTitle: "Extra", optionName: "Catupiry", quantity: 1 },
      ],
    });
  }
  return {
    restaurantTradeName: "Cantina São João",
    number: 1234,
    code: "151226-042",
    customer: "José Açúcar da Conceição",
    customerPhone: "+55 (11) 99999-9999",
    customerAddress:
      "Rua das Laranjeiras, 1234, apartamento 56, bloco B — Jardim Paulista",
    paymentMethodCode: "CASH",
    paymentMethodLabel: "",
    changeCents: 500,
    releasedAt: "2026-12-15T12:30:00Z",
    deliveryFee: 7.5,
    total: 8000.5,
    items,
  };
}

function stats(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), min: sorted[0] };
}

function measure(label, fn) {
  for (let i = 0; i < 200; i++) fn(); // warm-up
  const samples = [];
  let size = 0;
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    size = fn().length;
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  const { median, p95, min } = stats(samples);
  console.log(
    `${label.padEnd(34)} median ${median.toFixed(3)} ms  p95 ${p95.toFixed(3)} ms  min ${min.toFixed(3)} ms  (${size} bytes, ${runs} runs)`,
  );
  return median;
}

const ticketModule = await loadTicketModule();
const { ticketFromOrder, encodeTicket } = ticketModule;
const order = bigOrder();
const ticket = ticketFromOrder(order);

console.log(
  `node ${process.version}, ${os.cpus().length} CPUs (${os.cpus()[0]?.model ?? "?"})`,
);
const median = measure("encodeTicket, 100 items, 80 mm", () =>
  encodeTicket(ticket, { paperWidth: 80 }),
);
measure("ticketFromOrder + encodeTicket", () =>
  encodeTicket(ticketFromOrder(order), { paperWidth: 80 }),
);
console.log(`goal: median under 2 ms — ${median < 2 ? "met" : "NOT met"}`);
