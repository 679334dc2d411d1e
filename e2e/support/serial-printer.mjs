// A serial receipt printer on a pseudo-terminal: socat owns the master and streams what the app
// writes to the slave (reached through `link`) to us, so each chunk carries its arrival time.
// Like a real ESC/POS printer it answers the real-time status requests (DLE EOT n, n = 1…4) as
// its state says — "ok", "paper-end", "cover-open", or "silent" for a printer that never answers —
// and those requests never reach the paper: `bytes()` is what was printed.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { preferPrinter } from "./app-settings.mjs";

const DLE = 0x10;
const EOT = 0x04;
// One answer byte per query n = 1…4.
const ANSWERS = {
  ok: [0x12, 0x12, 0x12, 0x12],
  "paper-end": [0x1a, 0x32, 0x12, 0x72],
  "cover-open": [0x1a, 0x16, 0x12, 0x12],
  silent: null,
};

/** The app's status request: the four queries back to back. */
export const STATUS_REQUEST = [1, 2, 3, 4].flatMap((n) => [DLE, EOT, n]);

/** A raw serial stream without the status requests, which a printer never prints. */
export function withoutStatusRequests(stream) {
  const printed = [];
  for (let i = 0; i < stream.length; i += 1) {
    const request =
      stream[i] === DLE &&
      stream[i + 1] === EOT &&
      stream[i + 2] >= 1 &&
      stream[i + 2] <= 4;
    if (request) i += 2;
    else printed.push(stream[i]);
  }
  return printed;
}

export async function startSerialPrinter(dir, { status = "ok" } = {}) {
  const link = path.join(dir, "printer");
  const proc = spawn("socat", [`pty,raw,echo=0,link=${link}`, "STDIO"], {
    stdio: ["pipe", "pipe", "ignore"],
  });
  proc.stdin.on("error", () => {});
  const chunks = [];
  let answers = ANSWERS[status];
  let requests = 0;
  let pending = [];
  const answer = (query) => {
    requests += 1;
    if (answers) proc.stdin.write(Buffer.from([answers[query - 1]]));
  };
  proc.stdout.on("data", (data) => {
    const printed = [];
    for (const byte of data) {
      pending.push(byte);
      const prefix =
        pending[0] === DLE && (pending.length < 2 || pending[1] === EOT);
      if (prefix && pending.length < 3) continue;
      if (prefix && byte >= 1 && byte <= 4) answer(byte);
      else printed.push(...pending);
      pending = [];
    }
    if (printed.length > 0)
      chunks.push({ at: Date.now(), data: Buffer.from(printed) });
  });
  const deadline = Date.now() + 10_000;
  while (!fs.existsSync(link)) {
    if (Date.now() > deadline)
      throw new Error("the virtual printer did not start");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  // Holding the slave open keeps the terminal alive between the app's open/close cycles.
  const keeper = fs.openSync(link, fs.constants.O_RDWR | fs.constants.O_NOCTTY);
  let stopped = false;
  return {
    link,
    bytes: () => [...Buffer.concat(chunks.map((chunk) => chunk.data))],
    /** Changes what the printer reports from now on: a key of ANSWERS. */
    setStatus(next) {
      if (!(next in ANSWERS)) throw new Error(`unknown printer status ${next}`);
      answers = ANSWERS[next];
    },
    /** How many status queries reached the printer (four per request). */
    statusRequests: () => requests,
    /** Arrival time of the byte at this offset of the printed stream, or null. */
    arrivalOf(offset) {
      let seen = 0;
      for (const chunk of chunks) {
        seen += chunk.data.length;
        if (seen > offset) return chunk.at;
      }
      return null;
    },
    stop() {
      if (stopped) return;
      stopped = true;
      fs.closeSync(keeper);
      proc.kill();
    },
  };
}

// Leaves the serial printer as the default printer, as the settings screen would.
export function preferSerialPrinter(dataHome, printer) {
  preferPrinter(dataHome, "usb", "usb-preferred-printer.json", { path: printer.link, name: "Cozinha", paperWidth: 80 });
}
