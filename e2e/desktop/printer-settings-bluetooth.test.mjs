// The Bluetooth section of the printing tab in the real app, over the simulated
// adapter: a thermal printer and a headset in range; the printer's output is a file.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { startDesktopApp } from "../support/desktop.mjs";
import { waitFor } from "../support/desktop-board.mjs";
import { missingBuild } from "../support/paths.mjs";
import { startPlatform } from "../support/platform.mjs";
import {
  button,
  click,
  exists,
  isSampleTicket,
  openPrintingTab,
  radio,
  waitForText,
} from "../support/printer-settings.mjs";

const PRINTER_ID = "00-11-22-33-44-55";
const simulation = {
  powered: true,
  devices: [
    {
      address: "AA:BB:CC:DD:EE:01",
      name: "Fone de ouvido",
      paired: false,
      discoverable: true,
      services: [{ name: "Headset", uuids: ["0x1108"], channel: 2 }],
    },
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

const AVAILABLE = "//section[@aria-label='Disponíveis agora']";
const row = (id) => `//li[@data-device-id='${id}']`;
const badge = (id, text) =>
  `${row(id)}//span[@data-slot='badge'][normalize-space()='${text}']`;

describe(
  "Bluetooth printer set up from the printing tab",
  { skip: missingBuild({ app: true, ui: true }) },
  () => {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-btset-"));
    const dataDir = path.join(home, "app.kuvari.adm");
    const output = path.join(dataDir, "inner-printer.bin");
    let platform;
    let app;

    before(async () => {
      fs.mkdirSync(dataDir, { recursive: true });
      fs.writeFileSync(
        path.join(dataDir, "bluetooth-simulation.json"),
        JSON.stringify(simulation),
      );
      platform = await startPlatform({ demo: true });
      app = await startDesktopApp({
        platformUrl: platform.url,
        dataHome: home,
      });
      await openPrintingTab(app.client);
    });
    after(async () => {
      await app?.stop();
      await platform?.stop();
      fs.rmSync(home, { recursive: true, force: true });
    });

    it("scans, connects the printer as preferred, switches to 58 mm and prints the sample ticket", async () => {
      const { client } = app;
      await click(client, button("Escanear"));
      await waitFor(
        async () =>
          (await client.executeScript(
            `return document.querySelector("[data-group='available'] li")?.dataset.deviceId ?? null`,
            [],
          )) === PRINTER_ID,
        "the printer first among the devices in range",
      );
      assert.ok(await exists(client, badge(PRINTER_ID, "Provável térmica")));

      await click(
        client,
        button("Conectar", `${AVAILABLE}${row(PRINTER_ID)}`),
        30_000,
      );
      await waitFor(
        () => exists(client, badge(PRINTER_ID, "Preferida")),
        "the printer marked preferred",
        30_000,
      );
      await waitForText(client, "Preferida: InnerPrinter · padrão 80 mm");
      await waitForText(client, "Conectado: InnerPrinter");

      await click(client, radio("Largura do papel", "58 mm"));
      await waitForText(client, "Preferida: InnerPrinter · padrão 58 mm");
      const stored = () =>
        JSON.parse(
          fs.readFileSync(
            path.join(dataDir, "bluetooth-preferred-printer.json"),
            "utf8",
          ),
        );
      await waitFor(
        async () => stored().paperWidth === 58,
        "the width stored with the printer",
      );
      assert.deepEqual(stored(), {
        id: PRINTER_ID,
        name: "InnerPrinter",
        paperWidth: 58,
      });

      fs.rmSync(output, { force: true });
      const from = Date.now();
      await click(client, button("Testar", row(PRINTER_ID)));
      await waitFor(
        async () => fs.existsSync(output) && fs.statSync(output).size > 0,
        "the test ticket",
        30_000,
      );
      await waitFor(
        async () => !(await exists(client, `${button("Escanear")}[@disabled]`)),
        "the section idle",
      );
      assert.ok(
        await isSampleTicket(fs.readFileSync(output), 58, from, Date.now()),
        "the sample ticket at 58 mm",
      );
    });
  },
);
