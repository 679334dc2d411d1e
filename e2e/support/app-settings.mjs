// The app's settings files, written before it starts as its settings screen would write them.
import fs from "node:fs";
import path from "node:path";

/** Makes a printer the default one: the print preferences name its transport, its own file holds it. */
export function preferPrinter(dataHome, autoConnect, preferredFile, record) {
  const dir = path.join(dataHome, "app.kuvari.adm");
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "print-prefs.json"), JSON.stringify({ autoConnect }, null, 2));
  fs.writeFileSync(path.join(dir, preferredFile), JSON.stringify(record, null, 2));
}

/** The kitchen stations, as the printing tab would store them (stations.json). */
export function writeStations(dataHome, stations) {
  const dir = path.join(dataHome, "app.kuvari.adm");
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "stations.json"), JSON.stringify({ stations }, null, 2));
}
