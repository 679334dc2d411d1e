// Absolute locations of the built programs, overridable by the environment.
import path from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const buildDir = process.env.KUVARI_BUILD_DIR ?? path.join(repoRoot, "build/app");
export const uiDist = process.env.KUVARI_UI_DIST ?? path.join(repoRoot, "ui/dist");
export const appBinary = path.join(buildDir, "shell/kuvari-adm");
export const platformBinary = path.join(buildDir, "local-platform/kuvari-local-platform");
