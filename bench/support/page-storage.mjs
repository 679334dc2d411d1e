// The page's local storage as the web view keeps it on disk (SQLite, values in UTF-16), read
// without a driver: for runs of the app that nothing drives. Needs the sqlite3 command.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

/** key → value of the app page's local storage under `dataHome` (empty before the first write). */
export function readPageStorage(dataHome) {
  const folder = path.join(dataHome, "kuvari-adm", "localstorage");
  const file = fs.existsSync(folder) ? fs.readdirSync(folder).find((name) => name.startsWith("kuvari_app")) : null;
  if (!file) return new Map();
  const rows = execFileSync("sqlite3", ["-readonly", "-separator", "\t", path.join(folder, file), "SELECT key, hex(value) FROM ItemTable"], {
    encoding: "utf8",
  });
  return new Map(
    rows
      .split("\n")
      .filter(Boolean)
      .map((row) => {
        const [key, hex] = row.split("\t");
        return [key, Buffer.from(hex, "hex").toString("utf16le")];
      }),
  );
}
