// The serial-port panel of the printing tab in the real app, with a receipt
// printer on a pseudo-terminal listed as a USB-serial adapter.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { startDesktopApp } from "../support/desktop.mjs";
import { cupsWithoutQueues, find, waitFor } from "../support/desktop-board.mjs";
import { loadTicketModule } from "../support/kitchen-ticket.mjs";
import { missingBuild } from "../support/paths.mjs";
import { startPlatform } from "../support/platform.mjs";
import {
  button,
  click,
  exists,
  isSampleTicket,
  openPrintingTab,
  radio,
  startCalloutPrinter,
  waitForText,
} from "../support/printer-settings.mjs";

const USB_SECTION = "//button[@aria-pressed][normalize-space()='USB']";
const PANEL = "//*[@data-testid='serial-usb-panel']";
const ESC_AT = [0x1b, 0x40];

describe(
  "Serial printer set up from the printing tab",
  { skip: missingBuild({ app: true, ui: true }) },
  () => {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-serialset-"));
    let printer;
    let platform;
    let app;

    before(async (context) => {
      printer = await startCalloutPrinter();
      if (!printer) return context.skip("/dev is not writable here");
      platform = await startPlatform({ demo: true });
      app = await startDesktopApp({
        platformUrl: platform.url,
        dataHome: home,
        env: cupsWithoutQueues(home),
      });
      await openPrintingTab(app.client);
      await click(app.client, USB_SECTION);
      await find(app.client, "[data-testid='serial-usb-panel']");
    });
    after(async () => {
      await app?.stop();
      await platform?.stop();
      printer?.stop();
      fs.rmSync(home, { recursive: true, force: true });
    });

    it("connects, prints the sample ticket at the panel's width and disconnects", async () => {
      const { client } = app;
      const port = `${PANEL}//li[@data-path='${printer.link}']`;
      await waitFor(
        () => exists(client, port),
        "the pseudo-terminal among the ports",
        20_000,
      );
      assert.equal(
        await client.isElementEnabled(
          await find(client, button("Testar impressão", PANEL), "xpath"),
        ),
        false,
      );

      await click(client, `${PANEL}${radio("Largura do papel", "58 mm")}`);
      await click(client, button("Conectar", port));
      await waitForText(client, "Agora você pode testar a impressão.", 20_000);
      const notice = await client.getElementText(
        await find(client, `${PANEL}//*[@data-testid='notice']`, "xpath"),
      );
      assert.match(
        notice,
        /^Conectada em .+\. Agora você pode testar a impressão\.$/,
      );
      await waitFor(
        () =>
          exists(
            client,
            `${port}//span[@data-slot='badge'][normalize-space()='Conectada']`,
          ),
        "the port connected",
      );
      await waitFor(
        () => printer.bytes().length >= ESC_AT.length,
        "the connection probe",
      );
      assert.deepEqual(printer.bytes(), ESC_AT);

      printer.clear();
      const from = Date.now();
      await click(client, button("Testar impressão", PANEL));
      await waitForText(
        client,
        "Confira se a impressora imprimiu a comanda de teste.",
        20_000,
      );
      // The notice comes when the app has written; the terminal may still be passing the bytes on.
      const { encodeTicket, sampleTicket } = await loadTicketModule();
      const size = encodeTicket(sampleTicket(new Date(from)), {
        paperWidth: 58,
      }).length;
      await waitFor(
        () => printer.bytes().length >= size,
        "the whole test ticket at the terminal",
      );
      const bytes = printer.bytes();
      assert.ok(
        await isSampleTicket(bytes, 58, from, Date.now()),
        `the sample ticket at 58 mm, got ${bytes.length} bytes: ${Buffer.from(bytes).toString("latin1").slice(0, 300)}`,
      );

      await click(client, button("Desconectar", PANEL));
      await waitForText(client, "Impressora USB desconectada.");
      await waitForText(
        client,
        "Nenhuma porta conectada. Escolha uma porta abaixo e clique em Conectar.",
      );
    });
  },
);
