// A Bluetooth receipt printer behind the app's simulated adapter: "bluetooth-simulation.json" in
// the data folder describes it, and everything the app prints lands in a file next to it. Its
// status — "ok", "paper-near-end", "paper-end", "cover-open", or "silent" for a printer that never
// answers — is a field of that file, which the adapter re-reads when it changes; the status
// requests themselves never reach the paper.
import fs from "node:fs";
import path from "node:path";
import { preferPrinter } from "./app-settings.mjs";

export const BT_PRINTER_ID = "00-11-22-33-44-55";
const OUTPUT = "bt-printer.bin";

function simulation(status) {
  return {
    powered: true,
    devices: [
      {
        address: "00:11:22:33:44:55",
        name: "InnerPrinter",
        paired: true,
        services: [{ name: "Serial Port", uuids: ["0x1101"], channel: 1 }],
        openChannels: [1],
        output: OUTPUT,
        status,
      },
    ],
  };
}

/** Writes the adapter's description into the data folder under `dataHome`; the app may be running. */
export function startBluetoothPrinter(dataHome, { status = "ok" } = {}) {
  const dataDir = path.join(dataHome, "app.kuvari.adm");
  fs.mkdirSync(dataDir, { recursive: true });
  const file = path.join(dataDir, "bluetooth-simulation.json");
  const output = path.join(dataDir, OUTPUT);
  const write = (next) =>
    fs.writeFileSync(file, JSON.stringify(simulation(next), null, 2));
  write(status);
  // When each length of the output was first seen, polled: a file has no arrival times of its own.
  const arrivals = [];
  const record = () => {
    const size = fs.existsSync(output) ? fs.statSync(output).size : 0;
    if (size > (arrivals.at(-1)?.size ?? 0))
      arrivals.push({ at: Date.now(), size });
  };
  const poll = setInterval(record, 2);
  poll.unref();
  return {
    id: BT_PRINTER_ID,
    /** What reached the paper so far. */
    bytes: () => (fs.existsSync(output) ? [...fs.readFileSync(output)] : []),
    /** What the printer reports from now on. */
    setStatus: write,
    /** When the byte at this offset was first seen (within a few milliseconds), or null. */
    arrivalOf: (offset) => {
      record();
      return arrivals.find((a) => a.size > offset)?.at ?? null;
    },
    stop: () => clearInterval(poll),
  };
}

// Leaves the Bluetooth printer as the default printer, as the settings screen would.
export function preferBluetoothPrinter(dataHome, printer, paperWidth = 80) {
  preferPrinter(dataHome, "bluetooth", "bluetooth-preferred-printer.json", {
    id: printer.id,
    name: "InnerPrinter",
    paperWidth,
  });
}
