// Timing probes installed in the panel's page before its scripts run, and the drivers that read them.

/**
 * Runs in the page (an init script: it must not use anything outside its own body). Records, for
 * each GET of the orders list, the time from the request's start to the end of the render that the
 * answer caused and the main-thread part of it (from the body's arrival: parse, mapping, render);
 * for each key press or click, the time from the event to the next frame; and the length of every
 * long task. The driver takes the records out as it goes, so they do not weigh on the page's heap.
 */
export function installProbes() {
  const state = { polls: [], pollCount: 0, inputs: [], longTasks: [] };
  window.__busyNight = state;
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) state.longTasks.push(entry.duration);
    }).observe({ type: "longtask" });
  } catch {
    // no long-task timing in this engine
  }
  const hop = () => new Promise((resolve) => setTimeout(resolve, 0));
  // Two task hops let the render queued by the answer run. A poll that changes nothing on screen
  // needs no frame, and asking for one would paint the whole page in software here, so polls are
  // timed to the end of the render; inputs, which change the screen, to the frame after it.
  const afterRender = async () => {
    await hop();
    await hop();
  };
  const afterFrame = async () => {
    await afterRender();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    await hop();
  };
  const isOrdersList = (input, init) => {
    const method = (init?.method ?? (input instanceof Request ? input.method : "GET")).toUpperCase();
    const url = new URL(input instanceof Request ? input.url : String(input), location.href);
    return method === "GET" && /\/restaurants\/[^/]+\/orders$/.test(url.pathname);
  };
  const original = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    if (!isOrdersList(input, init)) return original(input, init);
    const started = performance.now();
    const response = await original(input, init);
    const text = response.text.bind(response);
    response.text = async () => {
      const body = await text();
      const arrived = performance.now();
      void afterRender().then(() => {
        const done = performance.now();
        state.polls.push({ toRender: done - started, work: done - arrived });
        state.pollCount += 1;
      });
      return body;
    };
    return response;
  };
  const timeInput = (event) => {
    const started = event.timeStamp;
    void afterFrame().then(() => state.inputs.push(performance.now() - started));
  };
  document.addEventListener("keydown", timeInput, true);
  document.addEventListener("click", timeInput, true);
}

async function waitForInputs(page, n) {
  await page.waitForFunction((count) => window.__busyNight.inputs.length >= count, n);
}

async function takeInputs(page) {
  return page.evaluate(() => window.__busyNight.inputs.splice(0));
}

/** Clicks through the orders board's status filter `count` times; the click → frame times. */
export async function measureFilterClicks(page, count) {
  const radios = page.getByRole("radiogroup", { name: "Filtrar por status" }).getByRole("radio");
  const options = await radios.count();
  await takeInputs(page);
  for (let i = 0; i < count; i++) {
    await radios.nth(i % options).click();
    await waitForInputs(page, i + 1);
  }
  return takeInputs(page);
}

/** Types into the menu table's filter and erases it again, `count` key presses; the key → frame times. */
export async function measureKeystrokes(page, count) {
  return typeInto(page, page.getByLabel("Filtrar", { exact: true }), count);
}

/**
 * The same keys in a bare field that the harness adds outside the app, over the same page: what a
 * key costs this browser on its own (the wait for the next frame, the page's background work).
 */
export async function measureBareKeystrokes(page, count) {
  await page.evaluate(() => {
    const field = document.createElement("input");
    field.id = "busy-night-bare-field";
    field.setAttribute("aria-label", "busy-night bare field");
    field.style.cssText = "position:fixed;right:0;bottom:0;width:8rem;z-index:2147483647";
    document.body.append(field);
  });
  try {
    return await typeInto(page, page.locator("#busy-night-bare-field"), count);
  } finally {
    await page.evaluate(() => document.getElementById("busy-night-bare-field")?.remove());
  }
}

async function typeInto(page, field, count) {
  const word = "hamburguer";
  await field.click();
  await takeInputs(page);
  let typed = 0;
  let erasing = false;
  for (let i = 0; i < count; i++) {
    if (typed === word.length) erasing = true;
    if (typed === 0) erasing = false;
    await page.keyboard.press(erasing ? "Backspace" : word[typed]);
    typed += erasing ? -1 : 1;
    await waitForInputs(page, i + 1);
  }
  return takeInputs(page);
}
