// "Comanda não impressa" outlives the app: an order marked not printed one second before the app is
// killed is still marked after a restart, and its mark opens the print dialog for that order.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { killDesktopApp } from "../support/app-process.mjs";
import { startDesktopApp } from "../support/desktop.mjs";
import { missingBuild } from "../support/paths.mjs";
import { DEMO_EMAIL, DEMO_PASSWORD, startPlatform } from "../support/platform.mjs";
import { demoStorefront, placeOrder } from "../support/storefront-orders.mjs";
import { cupsWithoutQueues, find, signInToBoard, waitFor } from "../support/desktop-board.mjs";

const POLL_MS = 1000;
const skip = missingBuild({ app: true });

describe("not-printed marks across a restart", { skip }, () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-marks-e2e-"));
  const dataHome = path.join(dir, "data");
  // No printer at all: "Preparar" accepts at once and marks the order not printed.
  const env = cupsWithoutQueues(dir);
  let platform;
  let app;
  let storefront;

  before(async () => {
    platform = await startPlatform({ demo: true });
    storefront = await demoStorefront(platform.url);
    app = await startDesktopApp({ platformUrl: platform.url, dataHome, env });
    await signInToBoard(app.client, { email: DEMO_EMAIL, password: DEMO_PASSWORD, pollMs: POLL_MS });
  });

  after(async () => {
    await app?.stop();
    await platform?.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  const row = (id) => `[data-testid="order-row-${id}"]`;
  const markerOf = (id) => `${row(id)} [data-testid="unprinted-marker"]`;
  const present = (selector) =>
    app.client.executeScript("return !!document.querySelector(arguments[0])", [selector]);

  it("keeps a mark written one second before the app was killed, and the mark opens the print dialog", async () => {
    const placed = await placeOrder(platform.url, storefront, { customer: "Cliente Da Marca" });
    const prepare = await find(app.client, `//tr[@data-testid="order-row-${placed.id}"]//button[normalize-space()="Preparar"]`, "xpath");
    await app.client.elementClick(prepare);
    await waitFor(() => present(markerOf(placed.id)), "the not-printed mark");

    await new Promise((resolve) => setTimeout(resolve, 1000));
    await killDesktopApp(app);
    app = await startDesktopApp({ platformUrl: platform.url, dataHome, env });

    // The session survives the restart: the app's entry page leads on to the panel by itself.
    await waitFor(
      async () => {
        if ((await app.client.getUrl()).includes("/dashboard")) return true;
        await app.client.executeScript('document.querySelector(\'[data-testid="not-found"] a[href="/"]\')?.click()', []);
        return false;
      },
      "the panel",
      30_000,
    );
    await app.client.elementClick(await find(app.client, '[data-testid="header-nav"] a[href="/orders"]'));
    await find(app.client, row(placed.id));
    await waitFor(() => present(markerOf(placed.id)), "the mark after the restart");

    await app.client.elementClick(await find(app.client, markerOf(placed.id)));
    const dialog = await find(app.client, '[role="dialog"]');
    const text = await app.client.getElementText(dialog);
    assert.match(text, /Imprimir comanda/);
    // The ticket preview is this order's.
    assert.match(text, /Cliente: Cliente Da Marca/);
    if (placed.code) assert.ok(text.includes(placed.code), text);
  });
});
