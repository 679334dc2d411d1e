// Starts kuvari-local-platform on a free loopback port with a fresh data folder.
//   const platform = await startPlatform({ demo: true, uiDir: uiDist });
//   ... platform.url ...; await platform.stop();
// A restaurant takes storefront orders only while open: give it opening hours, or open it for the rest
// of the day with POST /v1/admin/restaurants/{id}/status {"status_code": "ACTIVE"}. The demo restaurant
// is open all day.
// To stop the platform for a while and start it again on the same address and data:
//   await platform.stop({ keepData: true });
//   platform = await startPlatform({ demo: true, port: platform.port, dataDir: platform.dataDir });
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { platformBinary } from "./paths.mjs";
import { harnessFetch } from "./harness-fetch.mjs";

// The publishable key the platform accepts by default (--anon-key).
export const DEV_ANON_KEY = "sb_publishable_kuvari_local_dev_key_0000000000";
export const DEMO_EMAIL = "demo@kuvari.local";
export const DEMO_PASSWORD = "kuvari-demo";

const START_TIMEOUT_MS = 60_000;

export async function startPlatform({ demo = false, uiDir, extraArgs = [], port = 0, dataDir: givenDir } = {}) {
  const dataDir = givenDir ?? fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-platform-"));
  const args = ["--port", String(port), "--data-dir", dataDir, "--email-min-interval", "0"];
  if (demo) args.push("--demo", "--demo-order-every", "0");
  if (uiDir) args.push("--ui-dir", uiDir);
  args.push(...extraArgs);
  const child = spawn(platformBinary, args, { stdio: ["ignore", "pipe", "pipe"] });
  const log = [];
  child.stderr.on("data", (chunk) => {
    log.push(String(chunk));
    if (process.env.KUVARI_PLATFORM_LOG) process.stderr.write(chunk);
  });

  let url;
  try {
    url = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error("kuvari-local-platform did not start in time")), START_TIMEOUT_MS);
      const lines = readline.createInterface({ input: child.stdout });
      lines.on("line", (line) => {
        const match = /^listening on (http:\/\/\S+)$/.exec(line.trim());
        if (match) {
          clearTimeout(timer);
          resolve(match[1]);
        }
      });
      child.once("error", (err) => {
        clearTimeout(timer);
        reject(err);
      });
      child.once("exit", (code) => {
        clearTimeout(timer);
        reject(new Error(`kuvari-local-platform exited with ${code}: ${log.join("")}`));
      });
    });
    await waitUntilReady(url);
  } catch (err) {
    child.kill("SIGKILL");
    if (!givenDir) fs.rmSync(dataDir, { recursive: true, force: true });
    throw err;
  }

  let stopped = false;
  return {
    url,
    port: Number(new URL(url).port),
    dataDir,
    anonKey: DEV_ANON_KEY,
    log: () => log.join(""),
    /** `keepData` leaves the data folder for a later start on it. */
    async stop({ keepData = false } = {}) {
      if (stopped) return;
      stopped = true;
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((resolve) => child.once("exit", resolve));
        child.kill("SIGTERM");
        const timer = setTimeout(() => child.kill("SIGKILL"), 5_000);
        await exited;
        clearTimeout(timer);
      }
      if (!keepData) fs.rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

async function waitUntilReady(url) {
  const deadline = Date.now() + START_TIMEOUT_MS;
  for (;;) {
    try {
      const res = await harnessFetch(`${url}/auth/v1/health`);
      if (res.ok) return;
    } catch {
      // not accepting yet
    }
    if (Date.now() > deadline) throw new Error("kuvari-local-platform did not answer in time");
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Messages the platform would have e-mailed: [{id, created_at, to, kind, subject, code, link, body}].
export async function readOutbox(url, to) {
  const res = await harnessFetch(`${url}/__dev/outbox${to ? `?to=${encodeURIComponent(to)}` : ""}`);
  if (!res.ok) throw new Error(`outbox: HTTP ${res.status}`);
  return res.json();
}

// Places an order as a storefront customer: the create-an-order body plus restaurant_id.
export async function placeStorefrontOrder(url, body) {
  const res = await harnessFetch(`${url}/__dev/storefront/orders`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  const data = await res.json().catch(() => null);
  if (!res.ok) throw new Error(data?.error ?? `storefront order: HTTP ${res.status}`);
  return data;
}
