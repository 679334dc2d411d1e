import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { invokeFromPage, startDesktopApp } from "../support/desktop.mjs";
import { STATUS_REQUEST } from "../support/serial-printer.mjs";

async function waitFor(check, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (check()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// A serial printer stand-in: socat owns the pseudo-terminal's master and
// copies everything written to the slave (reached through `link`) into a file.
async function startVirtualPrinter(dir) {
  const link = path.join(dir, "printer");
  const received = path.join(dir, "received.bin");
  const proc = spawn("socat", ["-u", `pty,raw,echo=0,link=${link}`, `CREATE:${received}`], { stdio: "ignore" });
  await waitFor(() => fs.existsSync(link) && fs.existsSync(received), "the virtual printer");
  // Holding the slave open keeps the terminal alive between the app's open/close cycles.
  const keeper = fs.openSync(link, fs.constants.O_RDWR | fs.constants.O_NOCTTY);
  return {
    link,
    bytes: () => [...fs.readFileSync(received)],
    stop: () => {
      fs.closeSync(keeper);
      proc.kill();
    },
  };
}

describe("serial printer through the desktop app", () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-serial-e2e-"));
  let printer;
  let app;
  before(async () => {
    printer = await startVirtualPrinter(dir);
    app = await startDesktopApp({ dataHome: path.join(dir, "data") });
  });
  after(async () => {
    await app?.stop();
    printer?.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it("connects with ESC @ and remembers the port with its paper width", async () => {
    const connected = await invokeFromPage(app.client, "usb_connect", { path: printer.link, name: "Caixa", paperWidth: 58 });
    assert.deepEqual(connected, { ok: true, value: { path: printer.link, name: "Caixa", paperWidth: 58 } });
    await waitFor(() => printer.bytes().length >= 2, "the probe");
    assert.deepEqual(printer.bytes(), [0x1b, 0x40]);
    const file = path.join(dir, "data", "app.kuvari.adm", "usb-preferred-printer.json");
    assert.equal(fs.readFileSync(file, "utf8"), `{\n  "path": ${JSON.stringify(printer.link)},\n  "name": "Caixa",\n  "paperWidth": 58\n}`);
    assert.deepEqual(await invokeFromPage(app.client, "usb_connection_status", {}), {
      ok: true,
      value: { connected: true, path: printer.link, name: "Caixa" },
    });
  });

  it("prints a ticket byte for byte to the connected port", async () => {
    const ticket = [...Array(2048).keys()].map((i) => (i * 7) % 256);
    assert.deepEqual(await invokeFromPage(app.client, "usb_print_raw", { bytes: ticket }), { ok: true, value: null });
    // This printer never answers: it is asked once, then printed to as before.
    await waitFor(() => printer.bytes().length >= 2 + STATUS_REQUEST.length + ticket.length, "the ticket");
    assert.deepEqual(printer.bytes(), [0x1b, 0x40, ...STATUS_REQUEST, ...ticket]);
  });

  it("refuses a path that is not a device and lists ports without failing", async () => {
    fs.mkdirSync(path.join(dir, "home", "usb"), { recursive: true });
    const plain = path.join(dir, "home", "usb", "lp0");
    fs.writeFileSync(plain, "");
    const refused = await invokeFromPage(app.client, "usb_print_raw", { path: plain, bytes: [65] });
    assert.equal(refused.ok, false);
    assert.match(refused.message, /não é uma porta serial nem uma impressora USB/);
    assert.equal(fs.statSync(plain).size, 0);
    const listed = await invokeFromPage(app.client, "usb_list_ports", {});
    assert.equal(listed.ok, true);
    assert.ok(Array.isArray(listed.value));
  });
});
