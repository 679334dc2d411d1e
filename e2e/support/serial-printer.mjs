// A serial receipt printer on a pseudo-terminal: socat owns the master and streams what the app
// writes to the slave (reached through `link`) to us, so each chunk carries its arrival time.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

export async function startSerialPrinter(dir) {
  const link = path.join(dir, "printer");
  const proc = spawn("socat", ["-u", `pty,raw,echo=0,link=${link}`, "STDOUT"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const chunks = [];
  proc.stdout.on("data", (data) => chunks.push({ at: Date.now(), data }));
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
    /** Arrival time of the byte at this offset of the stream, or null. */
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
  const settings = path.join(dataHome, "app.kuvari.adm");
  fs.mkdirSync(settings, { recursive: true });
  fs.writeFileSync(
    path.join(settings, "print-prefs.json"),
    JSON.stringify({ autoConnect: "usb" }, null, 2),
  );
  fs.writeFileSync(
    path.join(settings, "usb-preferred-printer.json"),
    JSON.stringify(
      { path: printer.link, name: "Cozinha", paperWidth: 80 },
      null,
      2,
    ),
  );
}
