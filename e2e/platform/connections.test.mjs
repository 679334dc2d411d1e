// The real kuvari-local-platform under clients that misbehave at the connection level: slow heads, thousands of
// idle sockets, header floods and password guessers, each from loopback addresses of its own. Meanwhile the
// owner's sign-in and the board's poll must be answered, and SIGTERM must stop the platform.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { startPlatform, DEV_ANON_KEY, DEMO_EMAIL, DEMO_PASSWORD } from "../support/platform.mjs";
import { platformBinary } from "../support/paths.mjs";
import { harnessFetch } from "../support/harness-fetch.mjs";
import { connectFrom, readUntilClosed, writeUntilRefused, requestFrom } from "../support/raw-peers.mjs";

// The owner's calls must be answered while the misbehaving clients go on; the old platform kept them waiting
// for 12 s to minutes, so a call that does not come back in this long has been starved.
const OWNER_PATIENCE_MS = 8_000;

let platform;
let restaurantId;

before(async () => {
  platform = await startPlatform({ demo: true });
  const token = await signIn();
  const mine = await (
    await harnessFetch(`${platform.url}/v1/admin/me/restaurants`, { headers: { Authorization: `Bearer ${token}` } })
  ).json();
  restaurantId = mine[0].id;
});

after(async () => {
  await platform?.stop();
});

async function signIn() {
  const res = await harnessFetch(`${platform.url}/auth/v1/token?grant_type=password`, {
    method: "POST",
    headers: { "Content-Type": "application/json", apikey: DEV_ANON_KEY },
    body: JSON.stringify({ email: DEMO_EMAIL, password: DEMO_PASSWORD }),
    signal: AbortSignal.timeout(OWNER_PATIENCE_MS),
  });
  assert.equal(res.status, 200);
  return (await res.json()).access_token;
}

async function pollBoard(token) {
  const res = await harnessFetch(`${platform.url}/v1/admin/restaurants/${restaurantId}/orders`, {
    headers: { Authorization: `Bearer ${token}` },
    signal: AbortSignal.timeout(OWNER_PATIENCE_MS),
  });
  assert.equal(res.status, 200);
  assert.ok(Array.isArray(await res.json()));
}

// count sockets spread over loopback addresses prefix.1, prefix.2, … with perAddress on each.
async function socketsFrom(prefix, count, perAddress) {
  const sockets = [];
  for (let i = 0; i < count; i += perAddress) {
    const address = `${prefix}.${1 + i / perAddress}`;
    const batch = Array.from({ length: Math.min(perAddress, count - i) }, () => connectFrom(platform.port, address));
    sockets.push(...(await Promise.all(batch)));
  }
  return sockets;
}

function headFor(pathname) {
  return `GET ${pathname} HTTP/1.1\r\nHost: 127.0.0.1:${platform.port}\r\n`;
}

test("48 clients dripping their heads hold no one up and are cut off at the head's deadline", async () => {
  const drippers = await socketsFrom("127.0.3", 48, 16);
  const answers = drippers.map(readUntilClosed);
  const head = headFor("/auth/v1/health") + `X-Slow: ${"s".repeat(400)}\r\n`;
  let sent = 0;
  // A byte every 200 ms would renew a per-read time-out for ever; the head never ends.
  const drip = setInterval(() => {
    for (const s of drippers) if (s.writable) s.write(head[sent % head.length]);
    sent += 1;
  }, 200);
  try {
    const token = await signIn();
    await pollBoard(token);
    const texts = await Promise.all(answers);
    for (const text of texts) assert.match(text, /^HTTP\/1\.1 408 /);
    assert.match(texts[0], /demorou demais/);
  } finally {
    clearInterval(drip);
    for (const s of drippers) s.destroy();
  }
});

test("2 000 idle sockets leave sign-in and the board's poll answered", async () => {
  const idle = await socketsFrom("127.0.4", 2000, 16);
  try {
    const token = await signIn();
    await pollBoard(token);
  } finally {
    for (const s of idle) s.destroy();
  }
});

test("eight parallel floods of a million headers are refused with 431 while they are still being sent", async () => {
  const floods = await socketsFrom("127.0.5", 8, 1);
  const line = Buffer.from("X-Flood: 1\r\n".repeat(8192));
  const chunks = [Buffer.from(headFor("/auth/v1/health")), ...Array.from({ length: 123 }, () => line)];
  const answers = floods.map(readUntilClosed);
  const writing = floods.map((s) => writeUntilRefused(s, chunks));
  try {
    const token = await signIn();
    await pollBoard(token);
    const texts = await Promise.all(answers);
    await Promise.all(writing);
    for (const text of texts) assert.match(text, /^HTTP\/1\.1 431 /);
  } finally {
    for (const s of floods) s.destroy();
  }
});

test("48 password guessers on distinct loopback addresses neither stall the board nor guess freely", async () => {
  const token = await signIn();
  const url = `${platform.url}/auth/v1/token?grant_type=password`;
  const guesses = [];
  let guessing = true;
  const guessers = Array.from({ length: 48 }, async (_, i) => {
    while (guessing) {
      const answer = await requestFrom(url, {
        localAddress: `127.0.6.${i + 1}`,
        method: "POST",
        headers: { "Content-Type": "application/json", apikey: DEV_ANON_KEY },
        body: JSON.stringify({ email: DEMO_EMAIL, password: `palpite-${i}-${guesses.length}` }),
      });
      guesses.push(answer);
    }
  });
  try {
    await new Promise((r) => setTimeout(r, 1_000));
    await pollBoard(token);
    await pollBoard(token);
  } finally {
    guessing = false;
    await Promise.all(guessers);
  }
  for (const g of guesses) assert.ok([400, 429, 503].includes(g.status), `guess answered ${g.status}`);
  const refused = guesses.filter((g) => g.status === 429);
  assert.ok(refused.length > 0, "the guessers were never slowed down");
  for (const g of refused) assert.match(g.headers["retry-after"] ?? "", /^[1-9]\d*$/);
});

test("SIGTERM stops the platform while clients still drip their heads", { timeout: 30_000 }, async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-platform-"));
  const child = spawn(platformBinary, ["--port", "0", "--data-dir", dataDir], { stdio: ["ignore", "pipe", "pipe"] });
  child.stderr.resume();
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  try {
    const url = await new Promise((resolve, reject) => {
      readline.createInterface({ input: child.stdout }).on("line", (line) => {
        const match = /^listening on (http:\/\/\S+)$/.exec(line.trim());
        if (match) resolve(match[1]);
      });
      child.once("exit", () => reject(new Error("the platform ended before listening")));
    });
    const port = Number(new URL(url).port);
    const drippers = [];
    for (let i = 0; i < 48; i++) drippers.push(await connectFrom(port, `127.0.7.${1 + (i % 3)}`));
    const head = `GET /auth/v1/health HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nX-Slow: ${"s".repeat(400)}\r\n`;
    let sent = 0;
    // They go on dripping while the platform stops: a worker that waited on them would never be free.
    const drip = setInterval(() => {
      for (const s of drippers) if (s.writable) s.write(head[sent % head.length]);
      sent += 1;
    }, 200);
    try {
      await new Promise((r) => setTimeout(r, 600));
      child.kill("SIGTERM");
      assert.deepEqual(await exited, { code: 0, signal: null });
    } finally {
      clearInterval(drip);
      for (const s of drippers) s.destroy();
    }
  } finally {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
});
