// The real kuvari-local-platform binary and its data folder: a second writer, a second instance, signals.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startPlatform, DEV_ANON_KEY } from "../support/platform.mjs";
import { platformBinary } from "../support/paths.mjs";

const HOLD_SECONDS = 8;

let platform;

before(async () => {
  platform = await startPlatform();
});

after(async () => {
  await platform?.stop();
});

function exited(child) {
  return new Promise((resolve) =>
    child.once("exit", (code, signal) => resolve({ code, signal })),
  );
}

// The sqlite3 tool holding a write transaction on the platform's database for a while.
async function holdWriteLock(dbFile, readyFile) {
  const child = spawn("sqlite3", [
    dbFile,
    "BEGIN IMMEDIATE;",
    "UPDATE users SET updated_at = updated_at;",
    `.shell touch '${readyFile}' && sleep ${HOLD_SECONDS}`,
  ]);
  const done = exited(child);
  while (!fs.existsSync(readyFile)) {
    if (child.exitCode !== null)
      throw new Error("sqlite3 ended before taking the lock");
    await new Promise((r) => setTimeout(r, 50));
  }
  return { child, done };
}

function signUp(email) {
  return fetch(`${platform.url}/auth/v1/signup`, {
    method: "POST",
    headers: { "Content-Type": "application/json", apikey: DEV_ANON_KEY },
    body: JSON.stringify({ email, password: "senha-123" }),
  });
}

test("an outside writer leaves reads free, writes get 503, a second platform refuses the folder", async () => {
  assert.equal((await signUp("ana@example.com")).status, 200);
  const dbFile = path.join(platform.dataDir, "platform.sqlite3");
  const ready = path.join(
    platform.dataDir,
    "..",
    `${path.basename(platform.dataDir)}-locked`,
  );
  const outside = await holdWriteLock(dbFile, ready);
  try {
    const read = await fetch(
      `${platform.url}/v1/discover/slugs/available?slug=loja-nova`,
    );
    assert.equal(read.status, 200);
    assert.equal((await read.json()).available, true);
    assert.equal(
      outside.child.exitCode,
      null,
      "the read had to wait for the outside writer",
    );

    const write = await signUp("bia@example.com");
    assert.equal(write.status, 503);
    assert.equal(write.headers.get("retry-after"), "2");
    assert.equal(
      outside.child.exitCode,
      null,
      "the write waited for the outside writer to finish",
    );

    const second = spawn(platformBinary, [
      "--port",
      "0",
      "--data-dir",
      platform.dataDir,
    ]);
    let stderr = "";
    second.stderr.on("data", (c) => (stderr += c));
    const { code } = await exited(second);
    assert.notEqual(code, 0);
    assert.match(stderr, /já está em uso por outro kuvari-local-platform/);
  } finally {
    await outside.done;
    fs.rmSync(ready, { force: true });
  }
  assert.equal((await signUp("bia@example.com")).status, 200);
});

// A platform of this test's own, so that the test sees how it ends.
async function ownPlatform(dataDir) {
  const child = spawn(platformBinary, [
    "--port",
    "0",
    "--data-dir",
    dataDir,
    "--quiet",
  ]);
  const done = exited(child);
  const url = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (c) => {
      out += c;
      const m = /listening on (\S+)/.exec(out);
      if (m) resolve(m[1]);
    });
    done.then(({ code }) =>
      reject(new Error(`kuvari-local-platform exited with ${code}`)),
    );
  });
  return { child, done, url };
}

for (const signal of ["SIGTERM", "SIGINT"]) {
  test(`${signal} stops the platform cleanly and frees its folder`, async () => {
    const dataDir = fs.mkdtempSync(
      path.join(os.tmpdir(), "kuvari-platform-signal-"),
    );
    try {
      const first = await ownPlatform(dataDir);
      assert.equal((await fetch(`${first.url}/auth/v1/health`)).status, 200);
      first.child.kill(signal);
      assert.deepEqual(await first.done, { code: 0, signal: null });
      assert.equal(
        fs.existsSync(path.join(dataDir, "platform.sqlite3-wal")),
        false,
        "database closed cleanly",
      );
      const next = await ownPlatform(dataDir);
      next.child.kill("SIGTERM");
      assert.equal((await next.done).code, 0);
    } finally {
      fs.rmSync(dataDir, { recursive: true, force: true });
    }
  });
}
