// Absolute locations of the built programs, overridable by the environment.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const buildDir = process.env.KUVARI_BUILD_DIR ?? path.join(repoRoot, "build/app");
export const uiDist = process.env.KUVARI_UI_DIST ?? path.join(repoRoot, "ui/dist");
export const appBinary = path.join(buildDir, "shell/kuvari-adm");
export const platformBinary = path.join(buildDir, "local-platform/kuvari-local-platform");

// A suite's skip reason when what it needs is not built yet, else false.
export function missingBuild({ app = false, ui = false } = {}) {
  const needs = [[platformBinary, "kuvari-local-platform"]];
  if (app) needs.push([appBinary, "kuvari-adm"]);
  if (ui) needs.push([path.join(uiDist, "index.html"), "the UI (ui/dist)"]);
  const missing = needs.filter(([file]) => !fs.existsSync(file)).map(([, name]) => name);
  return missing.length === 0 ? false : `build ${missing.join(" and ")} first`;
}
