// A private CUPS scheduler for the desktop suites: its own configuration, spool and PPD folder in a
// temporary folder, reached only through a unix socket, with the native tests' capturing backend
// so that a suite reads the exact bytes each job delivers.
//   const cupsd = await startPrivateCupsd();
//   await cupsd.addQueue("Cozinha", "capture:/kitchen", cupsFixture("receipt-XP-80.ppd"));
//   startDesktopApp({ env: cupsd.env, ... }); const job = await cupsd.waitForCapture();
//   await cupsd.halt(); await cupsd.start();   // the print server restarts, queues and spool kept
//   await cupsd.stop();
import { execFile, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { repoRoot } from "./paths.mjs";

const run = promisify(execFile);
const FIXTURES = path.join(repoRoot, "printing/cups/testing");
const SYSTEM_SERVER_BIN = "/usr/lib/cups";

/** A file of the native CUPS fixtures (PPDs, the backend script). */
export const cupsFixture = (name) => path.join(FIXTURES, name);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function writeConfiguration(root) {
  fs.writeFileSync(
    path.join(root, "cupsd.conf"),
    [
      `Listen ${path.join(root, "cups.sock")}`,
      "LogLevel warn",
      "Browsing No",
      "WebInterface No",
      "PreserveJobHistory No",
      "PreserveJobFiles No",
      ...["/", "/admin"].flatMap((location) => [
        `<Location ${location}>`,
        "  Order allow,deny",
        "  Allow all",
        "</Location>",
      ]),
      "",
    ].join("\n"),
  );
  const at = (sub) => path.join(root, sub);
  fs.writeFileSync(
    path.join(root, "cups-files.conf"),
    [
      `ServerRoot ${at("etc")}`,
      `RequestRoot ${at("spool")}`,
      `StateDir ${at("state")}`,
      `CacheDir ${at("cache")}`,
      `TempDir ${at("tmp")}`,
      `ServerBin ${at("bin")}`,
      "DataDir /usr/share/cups",
      `AccessLog ${at("log/access_log")}`,
      `ErrorLog ${at("log/error_log")}`,
      `PageLog ${at("log/page_log")}`,
      "",
    ].join("\n"),
  );
}

// ServerBin: the capturing backend plus the system's own helper folders.
function installServerBin(root) {
  const bin = path.join(root, "bin");
  fs.mkdirSync(path.join(bin, "backend"), { recursive: true });
  for (const sub of fs.readdirSync(SYSTEM_SERVER_BIN)) {
    if (sub !== "backend")
      fs.symlinkSync(path.join(SYSTEM_SERVER_BIN, sub), path.join(bin, sub));
  }
  const script = fs
    .readFileSync(cupsFixture("capture_backend.sh"), "utf8")
    .replaceAll("@ROOT@", root);
  // cupsd runs a 0755 backend as its unprivileged user. The copy named "usb" lets a queue take a
  // usb:// device URI (the app writes to such a printer itself, not through the scheduler).
  for (const name of ["capture", "usb"])
    fs.writeFileSync(path.join(bin, "backend", name), script, { mode: 0o755 });
}

function readLog(root, name) {
  try {
    return fs.readFileSync(path.join(root, "log", name), "utf8");
  } catch {
    return "";
  }
}

export async function startPrivateCupsd({ startTimeoutMs = 15_000 } = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-cupsd-"));
  const socket = path.join(root, "cups.sock");
  const captures = path.join(root, "captures");
  // CUPS_SERVERROOT tells the app where the queues' PPDs live.
  const env = { CUPS_SERVER: socket, CUPS_SERVERROOT: path.join(root, "etc") };
  const tool = (program, args) =>
    run(program, args, {
      env: { ...process.env, ...env, LC_ALL: "C" },
      timeout: 10_000,
    });

  let child = null;
  let exited = null;
  // The scheduler alone goes away; its folder (queues, spool, captures) stays for the next start.
  const halt = async () => {
    if (child && child.exitCode === null && child.signalCode === null) {
      child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 5_000);
      await exited;
      clearTimeout(timer);
    }
  };
  const stop = async () => {
    await halt();
    fs.rmSync(root, { recursive: true, force: true });
  };

  const launch = async () => {
    const out = fs.openSync(path.join(root, "log/cupsd.out"), "a");
    // --pdeathsig: the scheduler dies with this process even when the suite is killed.
    child = spawn(
      "setpriv",
      [
        "--pdeathsig",
        "KILL",
        "/usr/sbin/cupsd",
        "-f",
        ...["-c", path.join(root, "cupsd.conf")],
        ...["-s", path.join(root, "cups-files.conf")],
      ],
      { stdio: ["ignore", out, out] },
    );
    fs.closeSync(out);
    const started = child;
    exited = new Promise((resolve) => started.once("exit", resolve));

    const deadline = Date.now() + startTimeoutMs;
    for (;;) {
      if (child.exitCode !== null || child.signalCode !== null)
        throw new Error("cupsd exited");
      if (fs.existsSync(socket)) {
        const answer = await tool("lpstat", ["-r"]).catch(() => null);
        if (answer?.stdout.includes("scheduler is running")) break;
      }
      if (Date.now() > deadline) throw new Error("cupsd did not answer");
      await sleep(25);
    }
  };

  try {
    // The backend runs as the scheduler's unprivileged user: it must reach the folder and write
    // its captures.
    fs.chmodSync(root, 0o755);
    for (const sub of ["etc/ppd", "spool", "state", "cache", "tmp", "log"])
      fs.mkdirSync(path.join(root, sub), { recursive: true });
    fs.mkdirSync(captures, { mode: 0o1777 });
    fs.chmodSync(captures, 0o1777);
    writeConfiguration(root);
    installServerBin(root);
    await launch();
  } catch (error) {
    const logs = readLog(root, "error_log") + readLog(root, "cupsd.out");
    await stop();
    throw new Error(`${error.message}\n${logs}`);
  }

  const taken = new Set();
  const pendingCaptures = () =>
    fs
      .readdirSync(captures)
      .map((name) => /^(.*)-(\d+)\.bin$/.exec(name))
      .filter((match) => match && !taken.has(match[0]))
      .sort((a, b) => Number(a[2]) - Number(b[2]));

  return {
    root,
    env,
    /** Adds an enabled queue with this device URI and PPD file. */
    async addQueue(name, uri, ppdPath) {
      await tool("lpadmin", ["-p", name, "-E", "-v", uri, "-P", ppdPath]);
    },
    /** The next job the backend captured, in job order: { queue, job, bytes }. */
    async waitForCapture(timeoutMs = 15_000) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const [next] = pendingCaptures();
        if (next) {
          taken.add(next[0]);
          return {
            queue: next[1],
            job: Number(next[2]),
            bytes: fs.readFileSync(path.join(captures, next[0])),
          };
        }
        if (Date.now() > deadline)
          throw new Error(
            `no job reached the backend in ${timeoutMs} ms\n${readLog(root, "error_log")}`,
          );
        await sleep(20);
      }
    },
    /** Jobs captured and not yet returned by waitForCapture. */
    pendingCount: () => pendingCaptures().length,
    /**
     * Every file the backend left for this queue, a job run again after a restart included:
     * { name, bytes } in name order.
     */
    capturesOf: (queue) =>
      fs
        .readdirSync(captures)
        .filter((name) => name.startsWith(`${queue}-`) && name.endsWith(".bin"))
        .sort()
        .map((name) => ({
          name,
          bytes: fs.readFileSync(path.join(captures, name)),
        })),
    /** Stops the scheduler as a restart of the print server would, keeping its queues and spool. */
    halt,
    /** Starts the scheduler again on the same folder and socket after halt(). */
    start: () => launch(),
    stop,
  };
}
