// The operator at the counter, for runs of the app that nothing drives: the mouse and keyboard of the
// app's virtual display (xdotool), at the places the page showed its controls while it was driven.
// The window has no decorations on the virtual display, so page coordinates are window coordinates.
import { execFileSync } from "node:child_process";
import { waitFor } from "../../e2e/support/desktop-board.mjs";
import { readPageStorage } from "./page-storage.mjs";

const CONTROLS = {
  signOut: '[aria-label="Sair"], button',
  ordersLink: '[data-testid="header-nav"] a[href="/orders"]',
  autoAccept: '[data-testid="auto-accept-switch"]',
  email: "#login-email",
  password: "#login-password",
  submit: 'button[type="submit"]',
};

/** The centre of the first visible element that matches `selector` (and has `text`, if given). */
export function spotOf(client, selector, text = null) {
  return client.executeScript(
    `const [selector, text] = arguments;
     const el = [...document.querySelectorAll(selector)].find((e) => {
       const r = e.getBoundingClientRect();
       const named = (e.getAttribute('aria-label') ?? e.textContent ?? '').trim();
       return r.width > 0 && r.height > 0 && (text === null || named === text);
     });
     if (!el) return null;
     const r = el.getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    [selector, text],
  );
}

/** Where the login form's fields are (call on the sign-in page). */
export async function loginSpots(client) {
  return {
    email: await spotOf(client, CONTROLS.email),
    password: await spotOf(client, CONTROLS.password),
    submit: await spotOf(client, CONTROLS.submit),
  };
}

/** Where the board's header controls are (call on the orders board). */
export async function boardSpots(client) {
  return {
    signOut: await spotOf(client, CONTROLS.signOut, "Sair"),
    ordersLink: await spotOf(client, CONTROLS.ordersLink),
    autoAccept: await spotOf(client, CONTROLS.autoAccept),
  };
}

/** Where the backlog question's "Continuar" is (call while it is open). */
export function confirmSpot(client) {
  return spotOf(client, '[role="alertdialog"] button', "Continuar");
}

export class Operator {
  constructor(display, dataHome, spots) {
    this.display = display;
    this.dataHome = dataHome;
    this.spots = spots;
  }

  xdotool(...args) {
    return execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: this.display }, encoding: "utf8" }).trim();
  }

  window() {
    return this.xdotool("search", "--name", "^Kuvari Adm").split("\n")[0];
  }

  title() {
    try {
      return this.xdotool("getwindowname", this.window());
    } catch {
      return "";
    }
  }

  click({ x, y }) {
    this.xdotool("mousemove", "--window", this.window(), String(x), String(y), "click", "1");
  }

  /** Types `text` into the field at `spot`, replacing what it held. */
  fill(spot, text) {
    this.click(spot);
    execFileSync("sleep", ["0.3"]);
    this.xdotool("key", "--delay", "120", "ctrl+a", "BackSpace");
    // Slowly: a busy page drops keys that come faster than it handles them.
    this.xdotool("type", "--delay", "120", text);
  }

  screenshot(file) {
    execFileSync("import", ["-window", "root", file], { env: { ...process.env, DISPLAY: this.display } });
  }

  /** Closes a print error or a dialog left open (Esc does nothing on the bare board). */
  glance() {
    this.xdotool("key", "Escape");
  }

  autoAcceptOn() {
    const storage = readPageStorage(this.dataHome);
    return [...storage].some(([key, value]) => key.endsWith(".orders_auto_accept") && value === "1");
  }

  /** Signs out with the header's button, signs in again with the form, opens the board and turns
   *  automatic acceptance back on (sign-out wipes it with the rest of the user's local state). */
  async signOutAndIn({ email, password }) {
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    // A page that is still loading (after a web-process kill or a hung platform) may miss the click:
    // try again until the sign-in page shows.
    await waitFor(
      async () => {
        this.glance();
        this.click(this.spots.signOut);
        for (let waited = 0; waited < 10_000 && !this.title().endsWith("| Login"); waited += 500) await sleep(500);
        return this.title().endsWith("| Login");
      },
      "the sign-in page after Sair",
      90_000,
    );
    await waitFor(
      async () => {
        await sleep(1000);
        this.fill(this.spots.email, email);
        this.fill(this.spots.password, password);
        this.click(this.spots.submit);
        for (let waited = 0; waited < 20_000 && this.title().endsWith("| Login"); waited += 500) await sleep(500);
        return !this.title().endsWith("| Login");
      },
      "the panel after signing in",
      90_000,
    );
    await sleep(2000);
    this.click(this.spots.ordersLink);
    await sleep(3000);
    await waitFor(
      async () => {
        if (this.autoAcceptOn()) return true;
        this.glance();
        this.click(this.spots.autoAccept);
        await sleep(2000);
        if (this.autoAcceptOn()) return true;
        // Pending orders: the switch asked first.
        this.click(this.spots.confirm);
        await sleep(2000);
        return this.autoAcceptOn();
      },
      "automatic acceptance on again",
      60_000,
    );
  }
}
