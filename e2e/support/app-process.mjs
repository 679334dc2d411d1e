// Killing the real app the hard way (as a crash or a power cut would): every process of it at once,
// the web and network processes included, with no chance to write anything on the way out.
import { execFileSync } from "node:child_process";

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
