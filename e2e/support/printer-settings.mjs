// Driving the printing tab of the real app, and the printers it sets up: the
// tab is reached from the board's "no printer" notice, as an operator would.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { find, signInToBoard, waitFor } from "./desktop-board.mjs";
import { loadTicketModule } from "./kitchen-ticket.mjs";
import { DEMO_EMAIL, DEMO_PASSWORD } from "./platform.mjs";
import { cupsFixture } from "./private-cupsd.mjs";
import { withoutStatusRequests } from "./serial-printer.mjs";

/** Signs in, then follows the board's printer notice to the printing tab. */
export async function openPrintingTab(client) {
  await signInToBoard(client, { email: DEMO_EMAIL, password: DEMO_PASSWORD });
  await click(
    client,
    "//*[@data-testid='orders-board']//button[normalize-space()='Configurar']",
    30_000,
  );
  await find(client, "[data-testid='printing-settings']").catch(
    async (error) => {
      const text = await pageText(client).catch(() => "");
      throw new Error(
        `${error.message} at ${await client.getUrl()}:\n${text.slice(0, 2000)}`,
      );
    },
  );
}

/**
 * Loads the app's entry page again (everything the page held is gone) and
 * returns to the printing tab through the router, as a link inside the app would.
 */
export async function reloadPrintingTab(client) {
  await client.navigateTo("kuvari://app/index.html");
  await waitFor(
    async () => {
      const url = await client.getUrl();
      if (url.includes("/dashboard") || url.includes("/orders")) return true;
      await client.executeScript(
        'document.querySelector(\'[data-testid="not-found"] a[href="/"]\')?.click()',
        [],
      );
      return false;
    },
    "the signed-in panel after the reload",
    20_000,
  );
  await client.executeScript(
    'history.pushState(null, "", "/profile?tab=printing"); dispatchEvent(new PopStateEvent("popstate"))',
    [],
  );
  await find(client, "[data-testid='printing-settings']");
}

/** Clicks the element at this XPath once it exists and is enabled. */
export async function click(client, xpath, timeoutMs = 15_000) {
  let id = null;
  await waitFor(
    async () => {
      id = await client
        .findElement("xpath", xpath)
        .then((found) => Object.values(found)[0] ?? null)
        .catch(() => null);
      return (
        id !== null && (await client.isElementEnabled(id).catch(() => false))
      );
    },
    xpath,
    timeoutMs,
  );
  await client.elementClick(id);
}

export const pageText = (client) =>
  client.executeScript("return document.body.innerText", []);

export function waitForText(client, text, timeoutMs = 15_000) {
  return waitFor(
    async () => (await pageText(client)).includes(text),
    `"${text}"`,
    timeoutMs,
  );
}

/** Whether an element matches this XPath right now. */
export async function exists(client, xpath) {
  return client
    .findElements("xpath", xpath)
    .then((found) => found.length > 0)
    .catch(() => false);
}

export const button = (label, within = "") =>
  `${within}//button[normalize-space()='${label}']`;
export const radio = (group, label) =>
  `//*[@role='radiogroup'][@aria-label='${group}']//*[@role='radio'][normalize-space()='${label}']`;

/**
 * Whether these bytes are the sample ticket at this width issued at some minute
 * between `from` and `to` (the ticket carries the minute it was printed).
 */
export async function isSampleTicket(bytes, paperWidth, from, to) {
  const { encodeTicket, sampleTicket } = await loadTicketModule();
  const minute = 60_000;
  for (let at = Math.floor(from / minute) * minute; at <= to; at += minute) {
    const expected = encodeTicket(sampleTicket(new Date(at)), { paperWidth });
    if (Buffer.from(expected).equals(Buffer.from(bytes))) return true;
  }
  return false;
}

/** Where the receipt driver's Linux package puts its PPDs. */
const DRIVER_DIR = "/usr/share/cups/model/xprinter";

/**
 * Installs the receipt driver's two PPDs where its package would, unless a
 * driver is already there; null when this user cannot write that folder.
 */
export function installReceiptDriver() {
  if (fs.existsSync(DRIVER_DIR)) return { remove() {} };
  try {
    fs.mkdirSync(DRIVER_DIR, { recursive: true });
    fs.copyFileSync(
      cupsFixture("receipt-XP-80.ppd"),
      path.join(DRIVER_DIR, "XP-80.ppd"),
    );
    fs.copyFileSync(
      cupsFixture("receipt-XP-58.ppd"),
      path.join(DRIVER_DIR, "XP-58.ppd"),
    );
  } catch {
    fs.rmSync(DRIVER_DIR, { recursive: true, force: true });
    return null;
  }
  return {
    remove: () => fs.rmSync(DRIVER_DIR, { recursive: true, force: true }),
  };
}

/** Makes the private scheduler's test backend announce `direct <uri>` to `lpinfo -v`. */
export function announceUsbPrinter(cupsd, uri) {
  const backend = path.join(cupsd.root, "bin/backend");
  fs.copyFileSync(path.join(backend, "capture"), path.join(backend, "usb"));
  fs.chmodSync(path.join(backend, "usb"), 0o755);
  fs.writeFileSync(path.join(cupsd.root, "announce"), `direct ${uri}\n`);
}

/**
 * A serial receipt printer on a pseudo-terminal whose link sits in /dev under a
 * USB-serial adapter's name, so that the port list offers it; null when /dev is
 * not writable here.
 */
export async function startCalloutPrinter() {
  const link = `/dev/cu.usbserial-kuvari${process.pid}`;
  try {
    fs.accessSync("/dev", fs.constants.W_OK);
  } catch {
    return null;
  }
  const proc = spawn("socat", ["-u", `pty,raw,echo=0,link=${link}`, "STDOUT"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const chunks = [];
  proc.stdout.on("data", (data) => chunks.push(data));
  await waitFor(
    () => fs.existsSync(link),
    "the virtual serial printer",
    10_000,
  );
  // Holding the slave open keeps the terminal alive between the app's open/close cycles.
  const keeper = fs.openSync(link, fs.constants.O_RDWR | fs.constants.O_NOCTTY);
  return {
    link,
    bytes: () => withoutStatusRequests([...Buffer.concat(chunks)]),
    clear: () => chunks.splice(0),
    stop() {
      fs.closeSync(keeper);
      proc.kill();
      fs.rmSync(link, { force: true });
    },
  };
}
