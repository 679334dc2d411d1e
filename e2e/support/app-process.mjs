// The real app's processes: killed the hard way (as a crash or a power cut would: every process at
// once, with no chance to write anything on the way out), or started with no driver at all.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import { startXvfb, stateHomeOf } from "./desktop.mjs";
import { appBinary } from "./paths.mjs";

function childrenOf(pid) {
  try {
    return execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" })
      .split(/\s+/)
      .filter(Boolean)
      .map(Number);
  } catch {
    return [];
  }
}

function treeOf(pid) {
  return childrenOf(pid).flatMap((child) => [child, ...treeOf(child)]);
}

/** SIGKILLs the processes the app's driver started, then ends the driver and the display. */
export async function killDesktopApp(app) {
  // Stop everything first so that no process can notice another's death and tidy up.
  const tree = treeOf(app.driverPid);
  for (const pid of tree) process.kill(pid, "SIGSTOP");
  for (const pid of tree) process.kill(pid, "SIGKILL");
  await app.stop();
}

/** The page processes (WebKitWebProcess) among the descendants of `pid`. */
export function webProcessesOf(pid) {
  return treeOf(pid).filter((child) => {
    try {
      return fs.readFileSync(`/proc/${child}/comm`, "utf8").startsWith("WebKitWebProces");
    } catch {
      return false;
    }
  });
}

/**
 * Starts the app as an operator does, with no driver: a driven page's session ends with its web
 * process, so what follows a crash can only be seen this way. The app finds the session and the
 * settings that an earlier (driven) run left in `dataHome`.
 * Returns { pid, stderr(), stop() }.
 */
export async function startUndrivenApp({ platformUrl, dataHome, env = {} }) {
  const xvfb = await startXvfb();
  const proc = spawn(appBinary, ["--platform-url", platformUrl], {
    env: {
      ...process.env,
      DISPLAY: xvfb.display,
      XDG_DATA_HOME: dataHome,
      XDG_STATE_HOME: stateHomeOf(dataHome),
      KUVARI_TEST_PSEUDO_TERMINAL_PRINTERS: "1",
      ...env,
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  proc.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => proc.once("exit", resolve));
  return {
    pid: proc.pid,
    display: xvfb.display,
    stderr: () => stderr,
    async stop() {
      proc.kill("SIGTERM");
      await Promise.race([exited, new Promise((r) => setTimeout(r, 10_000))]);
      proc.kill("SIGKILL");
      xvfb.stop();
    },
  };
}
