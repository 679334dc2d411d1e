#!/usr/bin/env node
// The production bundle's sizes (script and style, raw and gzip) and the time
// to the sign-in page's first render in the desktop app.
//   node bench/ui.mjs [runs]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { startDesktopApp } from "../e2e/support/desktop.mjs";
import { uiDist } from "../e2e/support/paths.mjs";

const runs = Number(process.argv[2] ?? 5);
const assets = path.join(uiDist, "assets");
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
for (const ext of [".js", ".css"]) {
  for (const file of fs.readdirSync(assets).filter((f) => f.endsWith(ext))) {
    const bytes = fs.readFileSync(path.join(assets, file));
    console.log(`${file.padEnd(28)} raw ${kib(bytes.length).padStart(10)}   gzip ${kib(zlib.gzipSync(bytes, { level: 9 }).length).padStart(10)}`);
  }
}

const times = [];
for (let i = 0; i < runs; i++) {
  const started = performance.now();
  const app = await startDesktopApp({ platformUrl: "http://127.0.0.1:9" });
  try {
    while (!(await app.client.executeScript("return !!document.querySelector('input[type=email]')", []))) {
      await new Promise((r) => setTimeout(r, 5));
    }
    times.push(performance.now() - started);
  } finally {
    await app.stop();
  }
}
times.sort((a, b) => a - b);
console.log(`sign-in page first render in kuvari-adm (through WebKitWebDriver): median ${times[Math.floor(runs / 2)].toFixed(0)} ms over ${runs} runs`);
console.log("goal: script ≤ 350 KiB gzip");
