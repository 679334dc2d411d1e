// The system-queue panel of the printing tab in the real app, against a private
// CUPS scheduler that announces a USB thermal printer, with the receipt driver's
// PPDs installed where its package puts them.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { startDesktopApp } from "../support/desktop.mjs";
import { find, waitFor } from "../support/desktop-board.mjs";
import { missingBuild } from "../support/paths.mjs";
import { startPlatform } from "../support/platform.mjs";
import {
  announceUsbPrinter,
  button,
  click,
  exists,
  installReceiptDriver,
  isSampleTicket,
  openPrintingTab,
  radio,
  reloadPrintingTab,
  waitForText,
} from "../support/printer-settings.mjs";
import { cupsFixture, startPrivateCupsd } from "../support/private-cupsd.mjs";

const USB_URI = "usb://Xprinter/XP-80C?serial=KV0001";
const LABEL_QUEUE = "Etiquetas";
const missing = missingBuild({ app: true, ui: true });
const driver = missing ? null : installReceiptDriver();
const skip =
  missing || (!driver && "cannot install the receipt driver's PPDs here");

const USB_SECTION = "//button[@aria-pressed][normalize-space()='USB']";
const queueRow = (name) => `//li[@data-queue='${name}']`;
const badge = (within, text) =>
  `${within}//span[@data-slot='badge'][normalize-space()='${text}']`;

describe("System queues set up from the printing tab", { skip }, () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-cupsset-"));
  const dataDir = path.join(home, "app.kuvari.adm");
  let cupsd;
  let platform;
  let app;

  before(async () => {
    cupsd = await startPrivateCupsd();
    announceUsbPrinter(cupsd, USB_URI);
    platform = await startPlatform({ demo: true });
    app = await startDesktopApp({
      platformUrl: platform.url,
      dataHome: home,
      env: cupsd.env,
    });
    await openPrintingTab(app.client);
    await click(app.client, USB_SECTION);
    await find(app.client, "[data-testid='system-queue-panel']");
  });
  after(async () => {
    await app?.stop();
    await platform?.stop();
    await cupsd?.stop();
    driver?.remove();
    fs.rmSync(home, { recursive: true, force: true });
  });

  it("adds a queue for the USB thermal printer, prefers it and makes USB the default printer", async () => {
    const { client } = app;
    const waiting = `//section[@aria-label='USB detectadas (ainda sem fila)']//li[@data-uri='${USB_URI}']`;
    await waitFor(
      () => exists(client, waiting),
      "the USB printer without queue",
      30_000,
    );
    assert.ok(await exists(client, badge(waiting, "Térmica ESC/POS")));
    await click(client, button("Adicionar fila", waiting));
    await waitForText(client, "criada e marcada como preferida.", 30_000);

    const prefs = JSON.parse(
      fs.readFileSync(path.join(dataDir, "print-prefs.json"), "utf8"),
    );
    assert.equal(prefs.autoConnect, "usb");
    const preferred = JSON.parse(
      fs.readFileSync(
        path.join(dataDir, "cups-preferred-printer.json"),
        "utf8",
      ),
    );
    await waitFor(
      () => exists(client, badge(queueRow(preferred.name), "Preferida")),
      "the new queue preferred",
    );
    assert.equal(await exists(client, waiting), false);

    await reloadPrintingTab(client);
    await waitFor(
      async () =>
        (await client.getElementAttribute(
          await find(client, radio("Impressora padrão", "USB"), "xpath"),
          "aria-checked",
        )) === "true",
      "USB as the default printer after a reload",
    );
  });

  it("repairs a queue on a label PPD and prints the sample ticket to it", async () => {
    const { client } = app;
    await cupsd.addQueue(
      LABEL_QUEUE,
      "capture:/labels",
      cupsFixture("label-XP-420B.ppd"),
    );
    await click(client, USB_SECTION);
    await click(client, button("Atualizar lista"));
    const row = queueRow(LABEL_QUEUE);
    await waitFor(
      () =>
        exists(client, badge(row, "PPD de etiqueta — corrigir para recibo")),
      "the label queue",
      30_000,
    );
    await click(client, button("Corrigir PPD", row));
    await waitForText(client, "Jobs antigos cancelados.", 30_000);
    await waitFor(
      async () => !(await exists(client, button("Corrigir PPD", row))),
      "the repair button gone",
    );
    assert.equal(
      await exists(
        client,
        badge(row, "PPD de etiqueta — corrigir para recibo"),
      ),
      false,
    );
    assert.ok(await exists(client, badge(row, "Recibo ESC/POS")));

    await click(
      client,
      `//*[@data-testid="system-queue-panel"]${radio("Largura do papel", "58 mm")}`,
    );
    const from = Date.now();
    await click(client, button("Testar", row));
    const job = await cupsd.waitForCapture(30_000);
    assert.equal(job.queue, LABEL_QUEUE);
    assert.ok(
      await isSampleTicket(job.bytes, 58, from, Date.now()),
      "the sample ticket at 58 mm",
    );
    await waitForText(client, `Teste enviado para`);
    await waitFor(
      () => exists(client, badge(row, "Preferida")),
      "the tested queue preferred",
    );
  });
});
