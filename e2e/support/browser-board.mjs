// One set-up for the browser suites: the local platform with the demo restaurant serving the built
// UI, Debian's Chromium, and pages that reach nothing but loopback.
//   const board = browserBoard();            // at the top of the file; registers before/after
//   test("…", { skip: board.skip }, async () => {
//     const { context, page } = await board.signedIn({ viewport: { width: 1280, height: 900 } });
//   });
// `config` goes into window.kuvariRuntimeConfig beside the platform's publishable key. What a suite
// prepares once after the start goes in `setUp(board)`: node's root hooks of one file need not run in
// the order they were declared.
import { after, before } from "node:test";
import { launchChromium } from "./chromium.mjs";
import { missingBuild, uiDist } from "./paths.mjs";
import { DEMO_EMAIL, DEMO_PASSWORD, startPlatform } from "./platform.mjs";

export function browserBoard({ waitMs = 20_000, setUp } = {}) {
  const skip = missingBuild({ ui: true });
  const board = { skip, platform: null, browser: null };

  before(async () => {
    if (skip) return;
    board.platform = await startPlatform({ demo: true, uiDir: uiDist });
    board.browser = await launchChromium();
    await setUp?.(board);
  });
  after(async () => {
    await board.browser?.close();
    await board.platform?.stop();
  });

  /** A fresh context and page; nothing may leave the machine. */
  board.openPage = async ({ viewport = { width: 1280, height: 800 }, config = {} } = {}) => {
    const context = await board.browser.newContext({ viewport });
    await context.route("**/*", (route) => {
      const { hostname } = new URL(route.request().url());
      return hostname === "127.0.0.1" || hostname === "localhost"
        ? route.fallback()
        : route.abort("blockedbyclient");
    });
    await context.addInitScript(
      ({ key, extra }) => {
        window.kuvariRuntimeConfig = { hostedServiceKey: key, ...extra };
      },
      { key: board.platform.anonKey, extra: config },
    );
    const page = await context.newPage();
    page.setDefaultTimeout(waitMs);
    return { context, page };
  };

  /** Signs in on the login page and waits for the dashboard. */
  board.signIn = async (page, email = DEMO_EMAIL, password = DEMO_PASSWORD) => {
    await page.goto(`${board.platform.url}/login`);
    await page.getByLabel("E-mail").fill(email);
    await page.getByLabel("Senha").fill(password);
    await page.getByRole("button", { name: "Entrar" }).click();
    await page.waitForURL(`${board.platform.url}/dashboard`);
  };

  /** A page signed in with the demo account, on the dashboard. */
  board.signedIn = async (options) => {
    const opened = await board.openPage(options);
    await board.signIn(opened.page);
    return opened;
  };

  return board;
}
