#!/usr/bin/env node
// Round trip of a cheap command (print_get_prefs) from the page through the
// bridge and back, sequential, in the real app under Xvfb. The page's clock is
// coarse, so calls are timed in batches and each batch gives its mean.
//   node bench/bridge.mjs [batches] [calls per batch]
import { startDesktopApp } from "../e2e/support/desktop.mjs";

const batches = Number(process.argv[2] ?? 40);
const perBatch = Number(process.argv[3] ?? 50);

const app = await startDesktopApp({});
try {
  await app.client.executeAsyncScript(
    `const done = arguments[0];
     const wait = () => (window.kuvariBridge ? done() : setTimeout(wait, 20));
     wait();`,
    [],
  );
  const means = await app.client.executeAsyncScript(
    `const [batches, perBatch, done] = arguments;
     (async () => {
       const call = () => window.kuvariBridge.invoke("print_get_prefs", {});
       for (let i = 0; i < 200; i++) await call();
       const means = [];
       for (let b = 0; b < batches; b++) {
         const start = performance.now();
         for (let i = 0; i < perBatch; i++) await call();
         means.push((performance.now() - start) / perBatch);
       }
       done(means);
     })().catch((e) => done(String(e)));`,
    [batches, perBatch],
  );
  if (!Array.isArray(means)) throw new Error(`the page failed: ${means}`);
  means.sort((a, b) => a - b);
  const total = means.reduce((s, m) => s + m, 0) / means.length;
  console.log(`bridge round trip of print_get_prefs, ${batches * perBatch} sequential calls from the page:`);
  console.log(`  p50 ${means[Math.floor(means.length / 2)].toFixed(3)} ms (of ${batches} batch means), ` +
    `mean ${total.toFixed(3)} ms, p90 ${means[Math.floor(means.length * 0.9)].toFixed(3)} ms  (goal p50 <= 0.3 ms)`);
} finally {
  await app.stop();
}
