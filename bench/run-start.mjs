#!/usr/bin/env node
// Time from the README's run command (scripts/run.sh) to the sign-in form, on a
// machine where it has run once: the first start is a warm-up, the next ones are
// timed. The sign-in page names the window "Kuvari Adm | Login"; the window title
// is read from the X server, so nothing inside the app is instrumented.
//   node bench/run-start.mjs [runs]
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { freePort, startXvfb } from "../e2e/support/desktop.mjs";

const runs = Number(process.argv[2] ?? 5);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const signInTitle = '"Kuvari Adm | Login"';

function windowTitles(display) {
  try {
    return execFileSync("xwininfo", ["-root", "-tree", "-display", display], { encoding: "utf8" });
  } catch {
    return "";
  }
}

// One data folder for every start: later starts find the demo data already there, as a user's would.
const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-run-start-"));

async function startToSignIn(display) {
  const port = await freePort();
  const started = performance.now();
  const run = spawn("scripts/run.sh", [], {
    cwd: root,
    detached: true,
    stdio: ["ignore", "ignore", "pipe"],
    env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome, KUVARI_PLATFORM_PORT: String(port) },
  });
  let errors = "";
  run.stderr.on("data", (chunk) => (errors += chunk));
  try {
    for (;;) {
      if (run.exitCode !== null) throw new Error(`scripts/run.sh ended with ${run.exitCode}:\n${errors}`);
      if (windowTitles(display).includes(signInTitle)) return performance.now() - started;
      if (performance.now() - started > 300_000) throw new Error("no sign-in form after 300 s");
      await new Promise((r) => setTimeout(r, 20));
    }
  } finally {
    try {
      process.kill(-run.pid, "SIGTERM");
    } catch {}
    // The whole group (platform, app, web processes) must be gone before the next start.
    for (;;) {
      try {
        process.kill(-run.pid, 0);
      } catch {
        break;
      }
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}

const xvfb = await startXvfb();
try {
  const first = await startToSignIn(xvfb.display);
  console.log(`first start (may build): ${first.toFixed(0)} ms`);
  const times = [];
  for (let i = 0; i < runs; i++) times.push(await startToSignIn(xvfb.display));
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`later starts, run command to sign-in form: median ${median.toFixed(0)} ms, ` +
    `min ${times[0].toFixed(0)} ms, max ${times.at(-1).toFixed(0)} ms (${runs} runs)`);
} finally {
  xvfb.stop();
  fs.rmSync(dataHome, { recursive: true, force: true });
}
