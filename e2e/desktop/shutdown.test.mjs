// Closing the window while a slow command is in flight: the app exits 0 with
// nothing from the sanitizers (the suites run against the sanitizer build).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { startDesktopApp } from "../support/desktop.mjs";
import { appBinary } from "../support/paths.mjs";

async function waitFor(check, what, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (check()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The driver may kill the process it started: the app runs one level down,
// so its exit status and its standard error still reach us.
function recordingWrapper(dir) {
  const wrapper = path.join(dir, "kuvari-adm-recorded");
  const status = path.join(dir, "status");
  const log = path.join(dir, "stderr.log");
  fs.writeFileSync(wrapper, `#!/bin/sh\n( '${appBinary}' "$@" 2>'${log}'; echo $? > '${status}.part'; mv '${status}.part' '${status}' ) &\nwait\n`, { mode: 0o755 });
  return { wrapper, status: () => (fs.existsSync(status) ? fs.readFileSync(status, "utf8").trim() : null), log: () => fs.readFileSync(log, "utf8") };
}

// A serial printer that never reads: socat copies only towards the terminal,
// so what the app writes fills the line and the write stalls.
async function startStalledPrinter(dir) {
  const link = path.join(dir, "printer");
  const proc = spawn("socat", ["-u", "STDIN", `pty,raw,echo=0,link=${link}`], { stdio: ["pipe", "ignore", "ignore"] });
  await waitFor(() => fs.existsSync(link), "the stalled printer", 10000);
  return { link, stop: () => proc.kill() };
}

describe("shutdown", () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-shutdown-"));
  const recorded = recordingWrapper(dir);
  let printer;
  let app;
  before(async () => {
    printer = await startStalledPrinter(dir);
    app = await startDesktopApp({ dataHome: path.join(dir, "data"), binary: recorded.wrapper });
  });
  after(async () => {
    await app?.stop();
    printer?.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it("exits cleanly when the window closes during a stalled serial print", async () => {
    const started = await app.client.executeScript(
      `const bytes = Array.from({ length: 262144 }, () => 0x41);
       window.kuvariBridge.invoke("usb_print_raw", { path: arguments[0], bytes }).catch(() => {});
       window.kuvariBridge.invoke("print_get_prefs", {}).catch(() => {});
       return true;`,
      [printer.link],
    );
    assert.equal(started, true);
    // Long enough for the print to be writing, far shorter than its stall.
    await new Promise((r) => setTimeout(r, 1500));
    await app.client.closeWindow().catch(() => {});
    // The stalled print is given 2 s after the window closes, then left behind; the rest is the
    // sanitizer build's own teardown.
    await waitFor(() => recorded.status() !== null, "the app to exit", 20000);
    const log = recorded.log();
    assert.doesNotMatch(log, /AddressSanitizer|LeakSanitizer|runtime error|terminate called/, log);
    assert.equal(recorded.status(), "0", log);
  });
});
