// The Bluetooth commands from the real app over the simulated adapter: the
// simulation file in the data folder offers a printer whose output is a file.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { invokeFromPage, startDesktopApp } from "../support/desktop.mjs";

const simulation = {
  powered: true,
  devices: [
    { address: "AA:BB:CC:DD:EE:01", name: "Fone de ouvido", paired: true, services: [{ name: "Headset", uuids: ["0x1108"], channel: 2 }] },
    {
      address: "00:11:22:33:44:55",
      name: "InnerPrinter",
      paired: false,
      discoverable: true,
      services: [{ name: "Serial Port", uuids: ["0x1101"], channel: 1 }],
      openChannels: [1],
      output: "inner-printer.bin",
    },
  ],
};

async function call(app, command, args = {}) {
  const result = await invokeFromPage(app.client, command, args);
  if (!result.ok) throw new Error(`${command}: ${result.message}`);
  return result.value;
}

describe("Bluetooth through the bridge", () => {
  let app;
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-bt-"));
  const dataDir = path.join(home, "app.kuvari.adm");
  const output = path.join(dataDir, "inner-printer.bin");
  before(async () => {
    fs.mkdirSync(dataDir, { recursive: true });
    fs.writeFileSync(path.join(dataDir, "bluetooth-simulation.json"), JSON.stringify(simulation));
    app = await startDesktopApp({ dataHome: home });
  });
  after(async () => {
    await app?.stop();
    fs.rmSync(home, { recursive: true, force: true });
  });

  it("scans, ranks, pairs, connects, prints unchanged bytes and disconnects", async () => {
    assert.equal((await call(app, "bt_adapter_status")).powered, true);
    await call(app, "bt_scan_start");
    let devices = [];
    for (let i = 0; i < 100 && !devices.some((d) => d.name === "InnerPrinter"); i++) {
      devices = await call(app, "bt_list_devices");
      await new Promise((r) => setTimeout(r, 50));
    }
    await call(app, "bt_scan_stop");
    assert.deepEqual(
      devices.map((d) => [d.name, d.isLikelyThermal]),
      [
        ["InnerPrinter", true],
        ["Fone de ouvido", false],
      ],
    );
    const printer = devices[0];
    assert.equal(printer.id, "00-11-22-33-44-55");

    assert.equal(await call(app, "bt_pair", { deviceId: printer.id }), null);
    assert.equal(await call(app, "bt_connect", { deviceId: "00:11:22:33:44:55" }), null);
    assert.deepEqual(await call(app, "bt_connection_status"), {
      connected: true,
      deviceId: printer.id,
      deviceName: "InnerPrinter",
    });

    const ticket = [0x1b, 0x40, ...Buffer.from("Pedido 12\nÇ ã\n"), 0x00, 0xff, 0x1d, 0x56, 0x41, 0x03];
    assert.equal(await call(app, "bt_print_raw", { bytes: ticket }), null);
    assert.deepEqual([...fs.readFileSync(output)], ticket);

    assert.equal(await call(app, "bt_disconnect"), null);
    assert.equal((await call(app, "bt_connection_status")).connected, false);
    assert.deepEqual(await invokeFromPage(app.client, "bt_print_raw", { bytes: [1] }), {
      ok: false,
      message: "Not connected to a Bluetooth printer",
      isError: true,
    });
  });

  it("keeps the preferred printer in its settings file", async () => {
    const device = { id: "00-11-22-33-44-55", name: "InnerPrinter", paperWidth: 58 };
    assert.equal(await call(app, "bt_set_preferred", { device }), null);
    assert.deepEqual(await call(app, "bt_get_preferred"), device);
    assert.deepEqual(JSON.parse(fs.readFileSync(path.join(dataDir, "bluetooth-preferred-printer.json"), "utf8")), device);
    assert.equal(await call(app, "bt_set_preferred", { device: null }), null);
    assert.equal(await call(app, "bt_get_preferred"), null);
  });

  it("reports an unknown device", async () => {
    const result = await invokeFromPage(app.client, "bt_connect", { deviceId: "01:02:03:04:05:06" });
    assert.equal(result.ok, false);
    assert.match(result.message, /Device not found|Não foi possível/);
  });
});
