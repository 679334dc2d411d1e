// Two kitchen stations for the order-to-paper bench: "Cozinha" on the default printer (the serial
// printer on a pseudo-terminal) and "Bar" on a queue of a private CUPS scheduler, whose capturing
// backend leaves each job's bytes in a file: the file's time is when the bytes reached the printer.
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import {
  loadTicketModule,
  ticketOrderOf,
} from "../../e2e/support/kitchen-ticket.mjs";
import { placeStorefrontOrder } from "../../e2e/support/platform.mjs";
import {
  cupsFixture,
  startPrivateCupsd,
} from "../../e2e/support/private-cupsd.mjs";
import { dishAndDrink, dishAndDrinkOrder, KITCHEN_AND_BAR } from "../../e2e/support/kitchen-and-bar.mjs";

const run = promisify(execFile);

export const STATIONS = KITCHEN_AND_BAR;

/**
 * The scheduler with the "Bar" queue and the kitchen's backup (a lone queue would become the
 * default printer by itself); `arrival(capture)` is when a captured job's bytes landed.
 */
export async function startBarQueue() {
  const cupsd = await startPrivateCupsd();
  for (const [name, uri] of [
    ["Bar", "capture:/bar"],
    ["Reserva", "capture:/reserva"],
  ])
    await cupsd.addQueue(name, uri, cupsFixture("receipt-XP-80.ppd"));
  const captures = path.join(cupsd.root, "captures");
  return {
    cupsd,
    arrival: (capture) =>
      fs.statSync(path.join(captures, `${capture.queue}-${capture.job}.bin`))
        .mtimeMs,
    /**
     * The spooler's own road, without the app: `lp` started by hand to the bytes at the backend,
     * median of `times` jobs of these bytes.
     */
    async ownPause(bytes, times = 7) {
      const file = path.join(cupsd.root, "pause-probe.bin");
      fs.writeFileSync(file, Buffer.from(bytes));
      const env = { ...process.env, ...cupsd.env, LC_ALL: "C" };
      const pauses = [];
      for (let i = 0; i < times; i += 1) {
        const start = Date.now();
        await run(
          "lp",
          [
            "-d",
            "Bar",
            "-o",
            "raw",
            "-o",
            "document-format=application/vnd.cups-raw",
            file,
          ],
          {
            env,
          },
        );
        const capture = await cupsd.waitForCapture();
        pauses.push(
          fs.statSync(
            path.join(captures, `${capture.queue}-${capture.job}.bin`),
          ).mtimeMs - start,
        );
      }
      pauses.sort((a, b) => a - b);
      return pauses[Math.floor(pauses.length / 2)];
    },
  };
}

/** One burger and one beer from the demo menu: one ticket for each station. */
export async function placeDishAndDrink(url, storefront, customer) {
  return placeStorefrontOrder(url, dishAndDrinkOrder(storefront, customer).body);
}

/** The bytes each station must print for this backend order: { kitchen, bar }. */
export async function stationTickets(record, storefront) {
  const ticket = await loadTicketModule();
  const { burger, beer } = dishAndDrink(storefront);
  const data = ticket.ticketFromOrder(ticketOrderOf(record));
  const subtotal = data.items.reduce((sum, item) => sum + item.lineTotal, 0);
  const only = (name) => data.items.filter((item) => item.name === name);
  return {
    kitchen: [
      ...ticket.encodeTicket(
        { ...data, items: only(burger.name) },
        { paperWidth: 80, marks: { station: "Cozinha", subtotal } },
      ),
    ],
    bar: [
      ...ticket.encodeTicket(
        { ...data, items: only(beer.name) },
        { paperWidth: 58, marks: { station: "Bar", withoutTotals: true } },
      ),
    ],
  };
}
