#!/usr/bin/env node
// Cold start to the UI's first render, and idle memory (PSS) of all processes
// 12 s after start, for kuvari-adm, for the bare engine (WebKitGTK's MiniBrowser)
// and for Chromium in app mode (`--app=`), the last two loading the same UI from
// a local HTTP server. Prints figures and ratios.
//   node bench/startup.mjs [runs]
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import http from "node:http";
import path from "node:path";
import { startDesktopApp, startXvfb } from "../e2e/support/desktop.mjs";
import { descendants, pssKiB } from "./support/processes.mjs";
import { uiDist } from "../e2e/support/paths.mjs";

const runs = Number(process.argv[2] ?? 5);
const idleMs = 12_000;
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".woff2": "font/woff2", ".svg": "image/svg+xml", ".png": "image/png", ".ico": "image/x-icon", ".webmanifest": "application/manifest+json" };

function serveDist() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    const file = path.join(uiDist, url.pathname === "/" ? "index.html" : path.normalize(url.pathname));
    if (!file.startsWith(uiDist) || !fs.existsSync(file)) return res.writeHead(404).end();
    res.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function measure(options, navigateTo) {
  const started = performance.now();
  const app = await startDesktopApp({ ...options, expectUrl: navigateTo ? null : "kuvari://app/" });
  try {
    if (navigateTo) await app.client.navigateTo(navigateTo);
    while (!(await app.client.executeScript("return !!document.getElementById('root')?.firstElementChild", []))) {
      await new Promise((r) => setTimeout(r, 5));
    }
    const firstRender = performance.now() - started;
    await new Promise((r) => setTimeout(r, Math.max(0, idleMs - firstRender)));
    // Everything the driver started: the program and its web, network and GPU processes.
    const pids = descendants(app.driverPid);
    const pss = pids.reduce((sum, pid) => sum + pssKiB(pid), 0);
    return { firstRender, pss };
  } finally {
    await app.stop();
  }
}

// Chromium as a user would start it for one site; the flags only keep it off the network.
async function measureChromium(url) {
  const xvfb = await startXvfb();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-chromium-"));
  const args = [`--app=${url}`, `--user-data-dir=${profile}`, "--no-sandbox", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--window-size=1280,800"];
  const proc = spawn("/usr/bin/chromium", args, { env: { ...process.env, DISPLAY: xvfb.display }, stdio: "ignore", detached: true });
  try {
    await new Promise((r) => setTimeout(r, idleMs));
    const pids = [proc.pid, ...descendants(proc.pid)];
    return { firstRender: NaN, pss: pids.reduce((sum, pid) => sum + pssKiB(pid), 0) };
  } finally {
    process.kill(-proc.pid, "SIGTERM");
    await new Promise((r) => (proc.exitCode !== null ? r() : proc.once("exit", r)));
    xvfb.stop();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await serveDist();
const url = `http://127.0.0.1:${server.address().port}/`;
const results = { app: [], engine: [], chromium: [] };
for (let i = 0; i < runs; i++) {
  results.app.push(await measure({}, null));
  results.engine.push(await measure({ binary: miniBrowser, args: [] }, url));
  results.chromium.push(await measureChromium(url));
}
server.close();

const row = (name, rs) => {
  const t = median(rs.map((r) => r.firstRender));
  const m = median(rs.map((r) => r.pss));
  const render = Number.isNaN(t) ? "      –   " : `${t.toFixed(0).padStart(5)} ms`;
  console.log(`${name.padEnd(26)} first render ${render}   idle PSS ${(m / 1024).toFixed(1).padStart(7)} MiB`);
  return { t, m };
};
console.log(`startup benchmark, median of ${runs} runs (each through WebKitWebDriver under Xvfb)`);
const a = row("kuvari-adm", results.app);
const e = row("bare engine (MiniBrowser)", results.engine);
const c = row("Chromium --app", results.chromium);
console.log(`ratio first render ${(a.t / e.t).toFixed(3)} of the bare engine  (goal ≤ 1.15)`);
console.log(`ratio idle PSS     ${(a.m / e.m).toFixed(3)} of the bare engine  (goal ≤ 1.0)`);
console.log(`ratio idle PSS     ${(a.m / c.m).toFixed(3)} of Chromium --app  (goal ≤ 0.75)`);
