// Starts the real kuvari-adm under Xvfb, driven through WebKitWebDriver.
//   const app = await startDesktopApp({ platformUrl, dataHome });
//   await app.client.executeAsyncScript(...); await app.stop();
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import WebDriver from "webdriver";
import { appBinary } from "./paths.mjs";

/** XDG_STATE_HOME of an app started with this data home. */
export const stateHomeOf = (dataHome) => path.join(dataHome, "state");

/** The app's log file, and its lines (none when it does not exist yet). */
export function appLogLines(stateHome) {
  const file = path.join(stateHome, "app.kuvari.adm", "kuvari-adm.log");
  return fs.existsSync(file) ? fs.readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitFor(check, what, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

function portOpen(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1");
    socket.once("connect", () => (socket.destroy(), resolve(true)));
    socket.once("error", () => resolve(false));
  });
}

export async function startXvfb() {
  for (let display = 90; display < 140; display++) {
    if (fs.existsSync(`/tmp/.X11-unix/X${display}`) || fs.existsSync(`/tmp/.X${display}-lock`)) continue;
    const proc = spawn("Xvfb", [`:${display}`, "-screen", "0", "1440x900x24", "-nolisten", "tcp"], { stdio: "ignore" });
    try {
      await waitFor(() => fs.existsSync(`/tmp/.X11-unix/X${display}`), "Xvfb", 10000);
    } catch (error) {
      proc.kill();
      throw error;
    }
    return { display: `:${display}`, stop: () => proc.kill() };
  }
  throw new Error("no free X display");
}

// Returns { client, dataHome, stateHome, display, stop() }. `dataHome` is XDG_DATA_HOME of
// the app: settings files live in dataHome/app.kuvari.adm. Its XDG_STATE_HOME is dataHome/state,
// so the log (stateHome/app.kuvari.adm/kuvari-adm.log) goes with the test's folder.
export async function startDesktopApp({ platformUrl, dataHome, env = {}, binary = appBinary, args: extraArgs = [], expectUrl = "kuvari://app/" } = {}) {
  const home = dataHome ?? fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-desktop-"));
  const xvfb = await startXvfb();
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    // The virtual serial printers are pseudo-terminals, which the app refuses outside tests.
    env: {
      ...process.env,
      DISPLAY: xvfb.display,
      XDG_DATA_HOME: home,
      XDG_STATE_HOME: stateHomeOf(home),
      KUVARI_TEST_PSEUDO_TERMINAL_PRINTERS: "1",
      ...env,
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverLog = "";
  driver.stderr.on("data", (chunk) => (driverLog += chunk));
  const stopAll = async (client) => {
    if (client) await client.deleteSession().catch(() => {});
    driver.kill();
    xvfb.stop();
    if (!dataHome) fs.rmSync(home, { recursive: true, force: true });
  };
  try {
    await waitFor(() => portOpen(port), "WebKitWebDriver");
    const args = ["--automation", ...extraArgs];
    if (platformUrl) args.push("--platform-url", platformUrl);
    const client = await WebDriver.newSession({
      hostname: "127.0.0.1",
      port,
      logLevel: "warn",
      connectionRetryCount: 0,
      capabilities: { "webkitgtk:browserOptions": { binary, args } },
    });
    if (expectUrl) await waitFor(async () => (await client.getUrl()).startsWith(expectUrl), "the app's own page");
    return {
      client,
      driverPid: driver.pid,
      dataHome: home,
      stateHome: stateHomeOf(home),
      display: xvfb.display,
      stop: () => stopAll(client),
    };
  } catch (error) {
    await stopAll();
    throw new Error(`${error.message}\n${driverLog}`);
  }
}

// Calls a native command from the page; resolves to {ok, value} or
// {ok: false, message, isError}. (A result object with an "error" key would be
// taken by WebKit's driver for a script failure.)
export async function invokeFromPage(client, command, args) {
  return client.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.kuvariBridge.invoke(command, args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, message: error instanceof Error ? error.message : String(error), isError: error instanceof Error }));`,
    [command, args],
  );
}
