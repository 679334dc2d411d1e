#!/usr/bin/env node
// Renames ui/ modules to the file-name convention that ui/eslint.config.js enforces, and rewrites the
// imports that name them. Safe to run again (after merging a branch that added files by the old names).
//   node scripts/ui-file-names.mjs           rename (git mv) and rewrite imports
//   node scripts/ui-file-names.mjs --check   only list what would move; exit status 1 when something would
//
// The convention: a module whose main export is a component is PascalCase (.tsx), every other module
// camelCase; a test is named like what it tests (its own module's case, or a camelCase behaviour).
// Kebab-case becomes camelCase, and a component module (.tsx) starts with a capital. The few .tsx
// modules that export no component keep their camelCase names (NOT_COMPONENTS, also in the lint config).
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, posix, relative } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const ui = join(root, "ui");
const NOT_COMPONENTS = new Set(["main.tsx", "screens/frame/routes.tsx"]);
const CODE = /\.(ts|tsx|js|mjs)$/;

const files = execFileSync("git", ["ls-files", "-z", "--cached", "--others", "--exclude-standard"], {
  cwd: ui,
  encoding: "utf8",
})
  .split("\0")
  .filter((f) => CODE.test(f) && !f.startsWith("node_modules/"));

const camel = (name) => name.replace(/-+([a-zA-Z0-9])/g, (_, c) => c.toUpperCase());

/** The name a file should have, or the same name. */
function wanted(file) {
  const dir = posix.dirname(file);
  const base = posix.basename(file);
  const dot = base.indexOf(".");
  const [stem, rest] = [base.slice(0, dot), base.slice(dot)]; // rest: ".tsx", ".test.tsx", ".d.ts"
  let next = camel(stem);
  const isTest = rest.startsWith(".test.");
  const inTesting = file.split("/").includes("testing");
  if (rest === ".tsx" && !inTesting && !NOT_COMPONENTS.has(file)) next = next[0].toUpperCase() + next.slice(1);
  else if (!isTest && !inTesting) next = next[0].toLowerCase() + next.slice(1);
  return posix.join(dir === "." ? "" : dir, next + rest);
}

const moves = new Map();
for (const file of files) {
  const to = wanted(file);
  if (to !== file) moves.set(file, to);
}
// A test follows the module it tests: switch.test.tsx goes with switch.tsx to Switch.test.tsx.
for (const file of files) {
  const m = /^(.*)\.test\.(tsx?)$/.exec(file);
  if (!m) continue;
  for (const ext of ["tsx", "ts"]) {
    const moved = moves.get(`${m[1]}.${ext}`);
    if (moved) moves.set(file, moved.replace(/\.tsx?$/, `.test.${m[2]}`));
  }
}

if (process.argv.includes("--check")) {
  for (const [from, to] of moves) console.log(`ui/${from} → ui/${to}`);
  process.exit(moves.size ? 1 : 0);
}

for (const [from, to] of moves) execFileSync("git", ["mv", from, to], { cwd: ui, stdio: "inherit" });

// Every relative specifier ("./x", "../y/z") that names a moved module (with or without its ending).
const withoutExt = (f) => f.replace(/\.(tsx?|m?js)$/, "");
const renamed = new Map([...moves].map(([from, to]) => [withoutExt(from), withoutExt(to)]));
const after = files.map((f) => moves.get(f) ?? f);
let rewritten = 0;
for (const file of after) {
  const path = join(ui, file);
  const text = readFileSync(path, "utf8");
  const next = text.replace(/(["'])(\.\.?\/[^"'\n]*)\1/g, (whole, quote, spec) => {
    const from = withoutExt(posix.normalize(posix.join(posix.dirname(file), spec)));
    const to = renamed.get(from);
    if (!to) return whole;
    let out = posix.relative(posix.dirname(file), to);
    if (!out.startsWith(".")) out = `./${out}`;
    const ext = /\.(tsx?|m?js)$/.exec(spec);
    return quote + out + (ext ? ext[0] : "") + quote;
  });
  if (next !== text) {
    writeFileSync(path, next);
    rewritten += 1;
  }
}
console.log(`${moves.size} files renamed, imports rewritten in ${rewritten} files (${relative(root, ui)}/)`);
