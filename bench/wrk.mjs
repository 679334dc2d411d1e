// wrk drives the load: a node client would take one of the machine's cores from the server.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const CLIENTS = Number(process.env.BENCH_CLIENTS ?? 20);
export const SECONDS = Number(process.env.BENCH_SECONDS ?? 10);

/** Prints and returns {requests, errors, median, p99} (milliseconds) of `CLIENTS` clients for `SECONDS`. */
export function wrk(name, url, { headers = {}, method = "GET", body = null } = {}) {
  const dir = mkdtempSync(join(tmpdir(), "kuvari-bench-"));
  const script = join(dir, "request.lua");
  writeFileSync(
    script,
    [
      `wrk.method = ${JSON.stringify(method)}`,
      body === null ? "" : `wrk.body = ${JSON.stringify(body)}`,
      ...Object.entries(headers).map(([k, v]) => `wrk.headers[${JSON.stringify(k)}] = ${JSON.stringify(v)}`),
      "done = function(summary, latency, requests)",
      '  io.write(string.format("RESULT %d %d %d %.3f %.3f\\n", summary.requests, summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout, summary.duration, latency:percentile(50) / 1000, latency:percentile(99) / 1000))',
      "end",
    ].join("\n"),
  );
  try {
    const out = execFileSync("wrk", ["-t2", `-c${CLIENTS}`, `-d${SECONDS}s`, "--timeout", "60s", "-s", script, url], { encoding: "utf8" });
    const [requests, errors, micros, median, p99] = out.match(/^RESULT (.*)$/m)[1].split(" ").map(Number);
    const seconds = micros / 1e6;
    console.log(
      `${name}: ${requests} requests in ${seconds.toFixed(1)}s (${(requests / seconds).toFixed(0)}/s), ` +
        `median ${median.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms, errors ${errors}`,
    );
    return { requests, errors, median, p99 };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
