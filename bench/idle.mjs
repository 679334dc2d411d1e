#!/usr/bin/env node
// Idle cost: the real app on the orders board with nothing happening (demo data, automatic acceptance
// off, no storefront orders), as an operator leaves it between rushes. After a settling wait, samples
// the processor time (utime + stime from /proc/<pid>/stat) of the app's processes — the shell and its
// WebKit web and network processes, not the platform — and prints, per process and in total, the share
// of one core and the wake-ups per second (context switches of all its threads).
//   node bench/idle.mjs [minutes=10] [settle seconds=30]
// The app is signed in through the driver, then started again undriven, with its own timers only
// (order poll 30 s, printer check 15 s, store status 10 s). Needs scripts/build.sh first (uses build/app
// unless KUVARI_BUILD_DIR says otherwise).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startUndrivenApp } from "../e2e/support/app-process.mjs";
import { startDesktopApp } from "../e2e/support/desktop.mjs";
import { cupsWithoutQueues, find, signInToBoard } from "../e2e/support/desktop-board.mjs";
import { DEMO_EMAIL, DEMO_PASSWORD, startPlatform } from "../e2e/support/platform.mjs";
import { descendants } from "./support/processes.mjs";

const [minutes = 10, settleSeconds = 30] = process.argv.slice(2).map(Number);
const SAMPLE_EVERY_MS = 10_000;
const GOAL_PERCENT = 0.5;
const TICK = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
const load = () => `load average ${os.loadavg().map((n) => n.toFixed(1)).join(" ")}`;
const log = (line) => console.log(`${new Date().toISOString().slice(11, 19)} ${line}`);

const read = (file) => {
  try {
    return fs.readFileSync(file, "utf8");
  } catch {
    return null;
  }
};

/** Processor seconds of one process (its own, and of its children it waited for) and its context switches. */
function usage(pid) {
  const stat = read(`/proc/${pid}/stat`);
  if (stat === null) return null;
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  // Fields 14–17 of stat, counted from the state (field 3).
  const [utime, stime, cutime, cstime] = fields.slice(11, 15).map(Number);
  let switches = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`, { withFileTypes: false }).map(String)) {
    const status = read(`/proc/${pid}/task/${task}/status`) ?? "";
    for (const m of status.matchAll(/^(?:non)?voluntary_ctxt_switches:\s+(\d+)/gm)) switches += Number(m[1]);
  }
  return {
    name: (read(`/proc/${pid}/comm`) ?? "?").trim(),
    cpu: (utime + stime) / TICK,
    children: (cutime + cstime) / TICK,
    switches,
  };
}

function snapshot(appPid) {
  const seen = new Map();
  for (const pid of [appPid, ...descendants(appPid)]) {
    const u = usage(pid);
    if (u) seen.set(pid, u);
  }
  return seen;
}

const BOARD_LINK = '[data-testid="header-nav"] a[href="/orders"]';
let boardLink;

// The app starts again on its first page; the operator clicks "Pedidos" (where the driven run found
// it: the window sits at the display's corner), then leaves the pointer off the window.
async function openBoard(display) {
  const xdotool = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display } });
  await new Promise((r) => setTimeout(r, 8000));
  const x = Math.round(boardLink.x + boardLink.width / 2);
  const y = Math.round(boardLink.y + boardLink.height / 2);
  xdotool("mousemove", String(x), String(y), "click", "1");
  await new Promise((r) => setTimeout(r, 500));
  xdotool("mousemove", "1400", "880");
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-idle-"));
const dataHome = path.join(dir, "data");
// The demo restaurant with its day of orders, and no storefront orders: nothing happens.
const platform = await startPlatform({ demo: true });
const env = cupsWithoutQueues(dir);
console.log(`${load()} at the start`);
const driven = await startDesktopApp({ platformUrl: platform.url, dataHome, env });
try {
  await signInToBoard(driven.client, { email: DEMO_EMAIL, password: DEMO_PASSWORD });
  const autoAccept = await find(driven.client, '[data-testid="auto-accept-switch"]');
  if ((await driven.client.getElementAttribute(autoAccept, "aria-checked")) === "true")
    throw new Error("automatic acceptance is on in a new data folder");
  boardLink = await driven.client.getElementRect(await find(driven.client, BOARD_LINK));
} finally {
  await driven.stop();
}
const app = await startUndrivenApp({ platformUrl: platform.url, dataHome, env });
try {
  await openBoard(app.display);
  log(`app started undriven on the board; settling for ${settleSeconds} s`);
  await new Promise((r) => setTimeout(r, settleSeconds * 1000));
  const first = snapshot(app.pid);
  const last = new Map(first);
  const started = process.hrtime.bigint();
  const end = Date.now() + minutes * 60_000;
  log(`sampling for ${minutes} min (${load()})`);
  while (Date.now() < end) {
    await new Promise((r) => setTimeout(r, Math.min(SAMPLE_EVERY_MS, Math.max(0, end - Date.now()))));
    // A process that ends keeps the figures of its last sample.
    for (const [pid, u] of snapshot(app.pid)) last.set(pid, u);
  }
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const percent = (cpuSeconds) => (100 * cpuSeconds) / seconds;
  let total = 0;
  console.log(`over ${seconds.toFixed(0)} s (${load()}):`);
  for (const [pid, u] of last) {
    const before = first.get(pid) ?? { cpu: 0, children: 0, switches: 0 };
    const cpu = u.cpu - before.cpu + (u.children - before.children);
    total += cpu;
    const waited = u.children - before.children;
    console.log(
      `  ${u.name.padEnd(16)} ${String(pid).padStart(7)}: ${percent(cpu).toFixed(3)} % of one core` +
        `${waited > 0 ? ` (${percent(waited).toFixed(3)} % in tools it ran)` : ""}, ` +
        `${((u.switches - before.switches) / seconds).toFixed(1)} wake-ups/s` +
        `${first.has(pid) ? "" : " (started during the run)"}`,
    );
  }
  console.log(`total: ${percent(total).toFixed(3)} % of one core`);
  console.log(
    `goal idle ≤ ${GOAL_PERCENT} % of one core: ${percent(total) <= GOAL_PERCENT ? "met" : `missed by ${(percent(total) - GOAL_PERCENT).toFixed(3)} %`}`,
  );
} finally {
  await app.stop();
  await platform.stop();
  fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}
