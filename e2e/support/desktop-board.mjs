// Driving the orders board of the real app through WebDriver.
import fs from "node:fs";
import path from "node:path";

export async function waitFor(check, what, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

/** Waits for an element (a CSS selector, or an XPath when `using` is "xpath"); its WebDriver id. */
export async function find(client, selector, using = "css selector") {
  let found = null;
  await waitFor(async () => {
    try {
      found = (await client.findElement(using, selector))[ELEMENT] ?? null;
    } catch {
      found = null;
    }
    return found !== null;
  }, selector);
  return found;
}

/**
 * Signs in through the login form and opens the board, all inside the page (no reload), so that a
 * shortened order poll set on the runtime configuration before sign-in applies to the panel.
 */
export async function signInToBoard(client, { email, password, pollMs }) {
  // The app opens its entry document; the page's own link leads on to the sign-in when the router
  // does not know that address.
  await waitFor(
    async () => {
      if ((await client.getUrl()).includes("/login")) return true;
      await client.executeScript(
        'document.querySelector(\'[data-testid="not-found"] a[href="/"]\')?.click()',
        [],
      );
      return false;
    },
    "the login page",
    20_000,
  );
  if (pollMs) {
    await client.executeScript(
      "window.kuvariRuntimeConfig = Object.freeze({ ...(window.kuvariRuntimeConfig ?? {}), ordersPollMs: arguments[0] })",
      [pollMs],
    );
  }
  await client.elementSendKeys(await find(client, "#login-email"), email);
  await client.elementSendKeys(await find(client, "#login-password"), password);
  await client.elementClick(await find(client, "button[type=submit]"));
  await waitFor(
    async () => (await client.getUrl()).includes("/dashboard"),
    "the panel",
    20_000,
  );
  await client.elementClick(
    await find(client, '[data-testid="header-nav"] a[href="/orders"]'),
  );
  await find(client, '[data-testid="orders-board"]');
}

/** Turns automatic acceptance on with the header's switch, agreeing to take pending orders at once. */
export async function enableAutoAccept(client) {
  await waitFor(
    async () =>
      client.executeScript(
        `const s = document.querySelector('[data-testid="auto-accept-switch"]');
         const agree = [...document.querySelectorAll('[role="alertdialog"] button')]
           .find((button) => button.textContent.trim() === 'Continuar');
         if (agree) agree.click();
         else if (s && s.getAttribute('aria-checked') !== 'true') s.click();
         return s?.getAttribute('aria-checked') === 'true';`,
        [],
      ),
    "automatic acceptance",
  );
}

/** What the page stored about this order's ticket (printed or not), one value per store key. */
export function printMarks(client, orderId) {
  return client.executeScript(
    `const u = localStorage.getItem('kuvari.active_auth_user_id');
     return Object.entries(localStorage)
       .filter(([k]) => k.startsWith('kuvari.order_print_status.' + u + '.'))
       .map(([, v]) => JSON.parse(v)[arguments[0]]);`,
    [orderId],
  );
}

/** Waits until no order is pending and nothing reached the printer for a while. */
export async function waitUntilSettled({
  pendingCount,
  printedLength,
  quietMs = 1000,
  timeoutMs = 60_000,
}) {
  let length = -1;
  let since = Date.now();
  await waitFor(
    async () => {
      const now = printedLength();
      if (now !== length) {
        length = now;
        since = Date.now();
      }
      return (await pendingCount()) === 0 && Date.now() - since >= quietMs;
    },
    "the queue to settle",
    timeoutMs,
  );
}

/**
 * A folder holding an `lpstat` that answers like a print server without queues, for PATH: the
 * wired destination asks CUPS first, and this machine may have no print server running.
 */
export function cupsWithoutQueues(dir) {
  const tools = path.join(dir, "cups-tools");
  fs.mkdirSync(tools, { recursive: true });
  fs.writeFileSync(
    path.join(tools, "lpstat"),
    "#!/bin/sh\necho 'lpstat: No destinations added.' >&2\nexit 1\n",
    {
      mode: 0o755,
    },
  );
  return { PATH: `${tools}:${process.env.PATH}` };
}
