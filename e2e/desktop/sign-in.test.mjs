// Sign-in inside the real app: the embedded UI (origin kuvari://app) reaches
// the local platform on loopback through the content policy and CORS.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startDesktopApp } from "../support/desktop.mjs";
import { DEMO_EMAIL, DEMO_PASSWORD, startPlatform } from "../support/platform.mjs";

async function until(check, what, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const value = await check().catch(() => null);
    if (value) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

async function type(client, selector, text) {
  const element = await client.findElement("css selector", selector);
  await client.elementClear(element["element-6066-11e4-a52e-4f735466cecf"]);
  await client.elementSendKeys(element["element-6066-11e4-a52e-4f735466cecf"], text);
}

describe("sign-in in the desktop app", () => {
  let platform;
  let app;
  before(async () => {
    platform = await startPlatform({ demo: true });
    app = await startDesktopApp({ platformUrl: platform.url });
  });
  after(async () => {
    await app?.stop();
    await platform?.stop();
  });

  it("signs in with the demo account and shows the store in the header", async () => {
    const { client } = app;
    await until(async () => (await client.getUrl()).endsWith("/login"), "the sign-in page");
    await until(() => client.executeScript("return !!document.querySelector('input[type=email]')", []), "the form");
    await type(client, "input[type=email]", DEMO_EMAIL);
    await type(client, "input[type=password]", DEMO_PASSWORD);
    const button = await client.findElement("css selector", "button[type=submit]");
    await client.elementClick(button["element-6066-11e4-a52e-4f735466cecf"]);
    await until(async () => (await client.getUrl()) === "kuvari://app/dashboard", "the dashboard");
    const header = await until(async () => {
      const text = await client.executeScript(
        "return document.querySelector('[data-testid=restaurant-switcher]')?.textContent ?? ''",
        [],
      );
      return text.includes("Cantina Kuvari") ? text : null;
    }, "the store name in the header");
    assert.match(header, /Cantina Kuvari/);
    assert.equal(await client.getTitle(), "Kuvari Adm | Painel");
  });
});
