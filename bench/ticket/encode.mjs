#!/usr/bin/env node
// Time to lay out and encode the ESC/POS stream of a large kitchen ticket:
// a 100-item order with choices, add-ons and notes at 80 mm paper.
//   node bench/ticket/encode.mjs [runs]
// The ticket module is compiled on the fly with the UI's own tsc (see
// e2e/support/kitchen-ticket.mjs), so nothing here needs a bundler.
import os from "node:os";
import { loadTicketModule } from "../../e2e/support/kitchen-ticket.mjs";

const runs = Number(process.argv[2] ?? 2000);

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
