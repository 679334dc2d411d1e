// The emulated USB receipt printer (kuvari-usb-printer-emulator, built beside the app when
// umockdev is installed) in a process of its own: a program started with `env` (its testbed folder
// and umockdev's preload) sees it on its USB bus, and the printer can be unplugged and plugged back
// meanwhile. Its CUPS queue takes `uri`; the app then writes to it itself over libusb.
//   const usb = await startUsbPrinter(emulator); usb.env; await usb.unplug(); await usb.plug();
//   await usb.bytes(); await usb.stop();
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

export const USB_PRINTER_URI = "usb://GEZHI/micro-printer?serial=0123";

export async function startUsbPrinter(emulator) {
  const proc = spawn(emulator, [], { stdio: ["pipe", "pipe", "ignore"] });
  proc.stdin.on("error", () => {});
  const lines = readline.createInterface({ input: proc.stdout });
  const waiting = [];
  lines.on("line", (line) => waiting.shift()?.(line));
  const exited = new Promise((resolve) => proc.once("exit", resolve));
  const nextLine = () =>
    Promise.race([
      new Promise((resolve) => waiting.push(resolve)),
      exited.then((code) => {
        throw new Error(`the USB printer emulator exited with ${code}`);
      }),
    ]);
  const first = await nextLine();
  if (!first.startsWith("ready ")) throw new Error(`the USB printer emulator: ${first}`);
  // One command at a time: each answer is the next line.
  let queue = Promise.resolve();
  const command = (text) => {
    const answer = queue.then(async () => {
      const line = nextLine();
      proc.stdin.write(`${text}\n`);
      const said = await line;
      if (said !== "ok") throw new Error(`the USB printer emulator (${text}): ${said}`);
    });
    queue = answer.catch(() => {});
    return answer;
  };
  return {
    env: { UMOCKDEV_DIR: first.slice("ready ".length), LD_PRELOAD: "libumockdev-preload.so.0" },
    uri: USB_PRINTER_URI,
    unplug: () => command("unplug"),
    plug: () => command("plug"),
    /** Every byte the printer received (status requests included). */
    async bytes() {
      const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-usb-")), "printed.bin");
      try {
        await command(`dump ${file}`);
        return fs.readFileSync(file);
      } finally {
        fs.rmSync(path.dirname(file), { recursive: true, force: true });
      }
    },
    /** Ends the emulator by closing its input, so that it removes its testbed folder. */
    async stop() {
      proc.stdin.end();
      const timer = setTimeout(() => proc.kill(), 5_000);
      await exited;
      clearTimeout(timer);
    },
  };
}
