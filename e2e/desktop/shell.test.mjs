import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { webProcessesOf } from "../support/app-process.mjs";
import { invokeFromPage, startDesktopApp } from "../support/desktop.mjs";

describe("desktop shell", () => {
  let app;
  // A stand-in for the system's link handler records what it was asked to open.
  const tools = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-opener-"));
  const opened = path.join(tools, "opened.txt");
  before(async () => {
    fs.writeFileSync(path.join(tools, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
    app = await startDesktopApp({ env: { PATH: `${tools}:${process.env.PATH}` } });
  });
  after(async () => {
    await app?.stop();
    fs.rmSync(tools, { recursive: true, force: true });
  });

  it("opens one window titled Kuvari Adm, 1280 × 800, on the embedded UI", async () => {
    assert.equal(await app.client.getTitle(), "Kuvari Adm");
    const rect = await app.client.getWindowRect();
    assert.equal(rect.width, 1280);
    assert.equal(rect.height, 800);
    assert.equal((await app.client.getWindowHandles()).length, 1);
    // The UI renders from the embedded files alone: no server runs in this test.
    const rendered = await app.client.executeAsyncScript(
      `const done = arguments[0];
       const deadline = Date.now() + 15000;
       const check = async () => {
         const root = document.getElementById("root");
         if (root && root.childElementCount > 0) {
           const faces = await document.fonts.load("16px Roboto");
           return done(faces.length > 0);
         }
         if (Date.now() > deadline) return done(false);
         setTimeout(check, 50);
       };
       check();`,
      [],
    );
    assert.equal(rendered, true);
  });

  it("keeps the page's sound away from JACK, whose stale lock would freeze the page at a tone", async () => {
    const pages = webProcessesOf(app.driverPid);
    assert.ok(pages.length > 0, "no web process found");
    for (const pid of pages) {
      const environment = fs.readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
      const ranks = environment.find((entry) => entry.startsWith("GST_PLUGIN_FEATURE_RANK=")) ?? "";
      assert.match(ranks, /(=|,)jackaudiosink:NONE(,|$)/);
    }
  });

  it("names the window after the page, and falls back to Kuvari Adm", async () => {
    const windowTitles = () => execFileSync("xwininfo", ["-root", "-tree", "-display", app.display], { encoding: "utf8" });
    const waitForTitle = async (title) => {
      const deadline = Date.now() + 10000;
      while (!windowTitles().includes(`"${title}"`)) {
        if (Date.now() > deadline) assert.fail(`no window titled ${title}:\n${windowTitles()}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    };
    await app.client.executeScript('document.title = "(2) Kuvari Adm | Pedidos"', []);
    await waitForTitle("(2) Kuvari Adm | Pedidos");
    await app.client.executeScript('document.title = ""', []);
    await waitForTitle("Kuvari Adm");
  });

  it("round-trips a command through the bridge", async () => {
    const result = await invokeFromPage(app.client, "print_set_prefs", { prefs: { autoConnect: "usb" } });
    assert.deepEqual(result, { ok: true, value: { autoConnect: "usb" } });
    assert.deepEqual(await invokeFromPage(app.client, "print_get_prefs", {}), { ok: true, value: { autoConnect: "usb" } });
  });

  it("lets no sub-frame and no page script reach the native handler", async () => {
    await invokeFromPage(app.client, "print_set_prefs", { prefs: { autoConnect: "usb" } });
    const reached = await app.client.executeAsyncScript(
      `const done = arguments[0];
       const handlerOf = (w) => w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.kuvari;
       const frame = document.createElement("iframe");
       frame.srcdoc = "<p>quadro</p>";
       frame.addEventListener("load", async () => {
         const sub = frame.contentWindow;
         const call = JSON.stringify({ cmd: "print_set_prefs", args: { prefs: { autoConnect: "bluetooth" } } });
         // Both ways a frame could try: the handler itself, and the bridge's events in its own document.
         const direct = handlerOf(sub);
         if (direct) await direct.postMessage(call).catch(() => {});
         sub.document.dispatchEvent(new sub.CustomEvent("kuvari-bridge-call", { detail: JSON.stringify({ id: 1, cmd: "print_set_prefs", args: { prefs: { autoConnect: "bluetooth" } } }) }));
         await new Promise((r) => setTimeout(r, 300));
         frame.remove();
         done({ page: typeof handlerOf(window), frame: typeof direct });
       });
       document.body.appendChild(frame);`,
      [],
    );
    assert.deepEqual(reached, { page: "undefined", frame: "undefined" });
    assert.deepEqual(await invokeFromPage(app.client, "print_get_prefs", {}), { ok: true, value: { autoConnect: "usb" } });
  });

  it("delivers the bridge's error texts to the page as Errors", async () => {
    const cases = [
      ["print_get_pref", {}, "Command print_get_pref not found"],
      ["usb_connect", { path: "/dev/x" }, "command usb_connect missing required key name"],
      [
        "print_set_prefs",
        { prefs: { autoConnect: "cups" } },
        "invalid args `prefs` for command `print_set_prefs`: unknown variant `cups`, expected one of `bluetooth`, `usb`, `none`",
      ],
      [
        "cups_repair_printer",
        { queue: "Q", paperWidth: 300 },
        "invalid args `paperWidth` for command `cups_repair_printer`: invalid value: integer `300`, expected u8",
      ],
      ["plugin:fs|read_file", {}, "Command plugin:fs|read_file not allowed by ACL"],
    ];
    for (const [command, args, message] of cases) {
      assert.deepEqual(await invokeFromPage(app.client, command, args), { ok: false, message, isError: true });
    }
  });

  it("refuses a call nested thousands deep or with arguments that are no object, and keeps answering", async () => {
    const refused = await app.client.executeAsyncScript(
      `const done = arguments[0];
       let deep = [];
       for (let i = 0; i < 5000; i++) deep = [deep];
       const message = (call) => call.then(() => "answered", (error) => error.message);
       Promise.all([
         message(window.kuvariBridge.invoke("print_get_prefs", { deep })),
         message(window.kuvariBridge.invoke("cups_set_preferred", "x")),
       ]).then(done);`,
      [],
    );
    assert.deepEqual(refused, ["Chamada inválida.", "Chamada inválida."]);
    assert.equal((await invokeFromPage(app.client, "print_get_prefs", {})).ok, true);
  });

  it("hands _blank, mailto and Ctrl-clicked links to the system handler and stays on the page", async () => {
    await app.client.executeScript(
      `for (const [href, target, ctrl] of arguments[0]) {
         const a = document.createElement("a");
         a.href = href; a.target = target; a.textContent = href;
         document.body.appendChild(a);
         a.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ctrlKey: ctrl }));
         a.remove();
       }`,
      [[["https://example.com/ajuda", "_blank", false], ["mailto:contato@kuvari.local", "_blank", false], ["tel:+5511999990000", "", true]]],
    );
    const deadline = Date.now() + 5000;
    while (Date.now() < deadline && (fs.existsSync(opened) ? fs.readFileSync(opened, "utf8").trim().split("\n").length : 0) < 3) {
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.deepEqual(fs.readFileSync(opened, "utf8").trim().split("\n").sort(), [
      "https://example.com/ajuda",
      "mailto:contato@kuvari.local",
      "tel:+5511999990000",
    ]);
    assert.ok((await app.client.getUrl()).startsWith("kuvari://app/"));
  });

  it("keeps the window on the app's pages when a script navigates elsewhere", async () => {
    for (const target of ["https://example.com/", "data:text/html,<h1>fora</h1>", "file:///etc/hostname"]) {
      await app.client.executeScript("window.__stayed = true; location.href = arguments[0];", [target]);
      await new Promise((r) => setTimeout(r, 500));
      assert.ok((await app.client.getUrl()).startsWith("kuvari://app/"), target);
      assert.equal(await app.client.executeScript("return window.__stayed === true", []), true, target);
    }
  });

  // A blank document is allowed in frames (the HTML ticket print writes into one); the window that
  // is sent to one comes back to the app by itself.
  it("brings the window back to the app when a script blanks it", async () => {
    await app.client.executeScript("window.__before = true; setTimeout(() => (location.href = 'about:blank'), 10)", []);
    const deadline = Date.now() + 15_000;
    let url = "";
    while (Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 200));
      url = await app.client.getUrl().catch(() => "");
      const reloaded = await app.client.executeScript("return window.__before !== true", []).catch(() => false);
      if (url.startsWith("kuvari://app/") && reloaded) break;
    }
    assert.ok(url.startsWith("kuvari://app/"), url);
    assert.equal(await app.client.executeScript("return window.__before !== true", []), true, "a new document");
  });

  it("refuses an injected inline script", async () => {
    const ran = await app.client.executeAsyncScript(
      `const done = arguments[0];
       window.__inlineRan = false;
       const s = document.createElement("script");
       s.textContent = "window.__inlineRan = true";
       document.head.appendChild(s);
       setTimeout(() => done(window.__inlineRan), 200);`,
      [],
    );
    assert.equal(ran, false);
  });
});
