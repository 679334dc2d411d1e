// Process trees and their memory, read from /proc, for the benchmarks.
import fs from "node:fs";

/** Every process below `pid` (children, their children, …). */
export function descendants(pid) {
  const parent = new Map();
  for (const p of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, "utf8");
      parent.set(Number(p), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const found = [];
  const walk = (p) => {
    for (const [child, pp] of parent) if (pp === p) (found.push(child), walk(child));
  };
  walk(pid);
  return found;
}

/** Proportional set size of one process in KiB (0 once it is gone). */
export function pssKiB(pid) {
  try {
    const m = /^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}
