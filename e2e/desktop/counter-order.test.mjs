// A counter order in the real app: with a serial printer as the default printer and automatic
// acceptance on, the operator registers a customer, composes a dish with a choice, an add-on and a
// note, and launches the order. It is first on the board without a tone and its ticket prints.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { expectedTicketBytes } from "../support/kitchen-ticket.mjs";
import { missingBuild } from "../support/paths.mjs";
import { adminGet } from "../support/storefront-orders.mjs";
import { find, waitFor, waitUntilSettled } from "../support/desktop-board.mjs";
import { startPrinterBoard } from "../support/printer-board.mjs";

const POLL_MS = 1000;
const skip = missingBuild({ app: true });
const CUSTOMER = "Cliente do Balcão";

const byText = (text, tag = "button") =>
  `//${tag}[normalize-space()="${text}"]`;

describe("counter orders in the desktop app", { skip }, () => {
  let board;
  let platform;
  let printer;
  let app;
  let storefront;
  let profile;
  let proxy;

  before(async () => {
    board = await startPrinterBoard("kuvari-counter-e2e-", {
      faults: true,
      beforeAutoAccept: async ({ app: started, platform: own, storefront: shop }) => {
        profile = await adminGet(own.url, shop.token, `/restaurants/${shop.restaurantId}/profile`);
        // Every tone the board would play is counted instead of sounded.
        await started.client.executeScript(
          `window.__tones = 0;
           window.AudioContext = window.webkitAudioContext = function () { window.__tones++; throw new Error("muted"); };`,
          [],
        );
      },
    });
    ({ platform, printer, app, storefront, proxy } = board);
  });

  after(() => board?.stop());

  const client = () => app.client;
  const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
  // Tiles and steppers may sit below the fold of the dialog's scrolling panes.
  // A dialog opening or closing over the board (its fade) can hold an action back for a moment: try again.
  const untilInteractable = async (action) => {
    const deadline = Date.now() + 10_000;
    for (;;) {
      try {
        return await action();
      } catch (error) {
        if (!/not interactable|not focusable/.test(String(error)) || Date.now() > deadline) throw error;
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
    }
  };
  const click = (selector, using = "xpath") =>
    untilInteractable(async () => {
      const element = await find(client(), selector, using);
      await client().executeScript(
        "arguments[0].scrollIntoView({ block: 'center' })",
        [{ [ELEMENT]: element }],
      );
      return client().elementClick(element);
    });
  const type = (selector, text) =>
    untilInteractable(async () => client().elementSendKeys(await find(client(), selector), text));
  const choose = (selector, value) =>
    waitFor(
      () =>
        client().executeScript(
          `const s = document.querySelector(arguments[0]);
           if (!s || s.disabled || ![...s.options].some((o) => o.value === arguments[1])) return false;
           s.value = arguments[1];
           s.dispatchEvent(new Event("change", { bubbles: true }));
           return s.value === arguments[1];`,
          [selector, value],
        ),
      `${value} in ${selector}`,
    );
  const counterOpen = () =>
    client().executeScript(
      "return !!document.querySelector('[data-testid=\"new-order-dialog\"]')",
      [],
    );
  const text = (selector) =>
    client().executeScript(
      "return document.querySelector(arguments[0])?.innerText ?? ''",
      [selector],
    );

  /** A neighbourhood the restaurant delivers to, when it delivers by zone. */
  function servedPlace() {
    const zone =
      profile.delivery_fee_mode === "zone"
        ? profile.delivery_neighborhoods?.[0]
        : null;
    return zone
      ? {
          neighborhood: zone.neighborhood_name,
          city: zone.city,
          state: zone.state || "SP",
        }
      : { neighborhood: "Centro", city: "São Paulo", state: "SP" };
  }

  /** A dish with a choice group of two options and an add-on group, as the demo menu has. */
  function composedDish() {
    const dish = storefront.dishes.find(
      (entry) =>
        entry.choice_groups?.some((group) => group.options?.length >= 2) &&
        entry.addon_groups?.some((group) =>
          group.options?.some((option) => option.max_select >= 1),
        ),
    );
    assert.ok(dish, "the demo menu has a dish with choices and add-ons");
    return dish;
  }

  /** The page's text in a failure, so that a stuck step says where it stood. */
  async function explained(step) {
    try {
      await step();
    } catch (error) {
      const page = await client().executeScript(
        "return document.body.innerText",
        [],
      );
      throw new Error(`${error.message}\n--- page ---\n${page}`);
    }
  }

  it("registers a customer, launches a composed order and prints it like a storefront order", async () => {
    await waitFor(() => printer.bytes().length >= 2, "the printer connection");
    const ordersPath = `/restaurants/${storefront.restaurantId}/orders`;
    await waitUntilSettled({
      pendingCount: async () =>
        (await adminGet(platform.url, storefront.token, ordersPath)).filter(
          (o) => o.status === "pending",
        ).length,
      printedLength: () => printer.bytes().length,
    });
    const printedBefore = printer.bytes().length;

    await click(byText("Novo pedido"));
    await find(client(), '[data-testid="new-order-dialog"]');
    await click(byText("Novo cliente"));
    const place = servedPlace();
    await type("#customer-name", CUSTOMER);
    await type("#customer-whatsapp", "5511975318642");
    assert.equal(
      await client().executeScript(
        "return document.querySelector('#customer-whatsapp').value",
        [],
      ),
      "(11) 97531-8642",
    );
    await type("#customer-cep", "01001000");
    await click("#customer-number", "css selector"); // leaves the CEP field: the lookup runs
    await waitFor(
      () =>
        client().executeScript(
          "return !document.querySelector('#customer-cep').disabled",
          [],
        ),
      "the postal-code lookup",
    );
    // Whatever the lookup filled in is replaced by the served place.
    for (const [field, value] of [
      ["#customer-city", place.city],
      ["#customer-neighborhood", place.neighborhood],
      ["#customer-street", "Rua do Balcão"],
      ["#customer-number", "42"],
    ]) {
      await client().elementClear(await find(client(), field));
      await type(field, value);
    }
    await choose("#customer-state", place.state);
    await click(byText("Salvar cliente"));
    await explained(() =>
      waitFor(
        async () =>
          (await text('[data-testid="customer-address"]')).includes(
            "Rua do Balcão, 42",
          ),
        "the customer chosen",
      ),
    );

    const dish = composedDish();
    const group = dish.choice_groups.find((entry) => entry.options.length >= 2);
    const second = [...group.options].sort(
      (a, b) => (a.sort_order ?? 0) - (b.sort_order ?? 0),
    )[1];
    const addon = dish.addon_groups
      .flatMap((entry) => entry.options)
      .find((option) => option.max_select >= 1);
    await click(`[data-testid="dish-${dish.id}"]`, "css selector");
    await click(
      `//*[@data-testid="composer"]//button[starts-with(normalize-space(), "${second.name}")]`,
    );
    await click(
      `//*[@data-testid="composer"]//*[@role="group" and @aria-label="${addon.name}"]//button[@aria-label="Aumentar"]`,
    );
    await type("#composer-note", "Sem cebola");
    await click(byText("Adicionar à comanda"));
    await find(client(), '[data-testid="ticket-line"]');
    // Up to the minimum order, when the restaurant has one.
    for (
      let i = 0;
      i < 20 &&
      (await text('[data-testid="ticket-summary"]')).includes("Pedido mínimo");
      i++
    )
      await click(
        '//*[@data-testid="ticket-line"]//button[@aria-label="Aumentar"]',
      );
    await click(byText("Lançar pedido"));
    await waitFor(async () => !(await counterOpen()), "the dialog to close");

    const orders = await adminGet(platform.url, storefront.token, ordersPath);
    const created = orders.find((order) => order.customer_name === CUSTOMER);
    assert.ok(created, "the order reached the backend");
    assert.equal(created.customer_phone, "(11) 97531-8642");
    const item = created.items[0];
    assert.equal(item.note, "Sem cebola");
    assert.deepEqual(
      item.choices.map((choice) => choice.option_name),
      [second.name],
    );
    assert.deepEqual(
      item.addons.map((entry) => [entry.option_name, entry.quantity]),
      [[addon.name, 1]],
    );

    const firstRow = () =>
      client().executeScript(
        "return document.querySelector('[data-testid^=\"order-row-\"], [data-testid^=\"order-card-\"]')?.dataset.testid ?? ''",
        [],
      );
    await waitFor(
      async () => (await firstRow()).endsWith(created.id),
      "the order first on the board",
    );

    const expected = await expectedTicketBytes(created, 80);
    await waitFor(
      () => printer.bytes().length >= printedBefore + expected.length,
      "the ticket at the printer",
      30_000,
    );
    assert.deepEqual(printer.bytes().slice(printedBefore), expected);
    await waitFor(
      async () =>
        (await adminGet(platform.url, storefront.token, ordersPath)).find(
          (o) => o.id === created.id,
        )?.status === "preparing",
      "the acceptance after printing",
    );
    // Two more polls list it: still no tone.
    await new Promise((resolve) => setTimeout(resolve, 3 * POLL_MS));
    assert.equal(await client().executeScript("return window.__tones", []), 0);
  });

  it("keeps a counter ticket through a stray Esc until the operator discards it", async () => {
    await click(byText("Novo pedido"));
    const search = await find(client(), "#menu-search, [aria-label='Buscar no cardápio']");
    const dish = storefront.dishes.find(
      (entry) => !entry.choice_groups?.length && !entry.addon_groups?.length,
    );
    await click(`[data-testid="dish-${dish.id}"]`, "css selector");
    await find(client(), '[data-testid="ticket-line"]');
    const ESCAPE = "\uE00C";
    await client().elementSendKeys(search, ESCAPE);
    await click(byText("Continuar editando"));
    await find(client(), '[data-testid="ticket-line"]');
    assert.ok(await counterOpen(), "the dialog is still open");
    await client().elementSendKeys(search, ESCAPE);
    await click(byText("Descartar"));
    await waitFor(async () => !(await counterOpen()), "the dialog to close");
  });

  // The create reaches the platform, but its answer is lost on the way back: the counter looks the
  // order up instead of offering a retry that would send it to the kitchen twice.
  it("finds a counter order whose answer was lost on the list instead of sending it twice", async () => {
    const ordersPath = `/restaurants/${storefront.restaurantId}/orders`;
    const creates = /\/restaurants\/[^/]+\/orders$/;
    const before = await adminGet(platform.url, storefront.token, ordersPath);
    proxy.failNext("POST", creates, "lose-answer");
    const sent = proxy.seen("POST", creates);

    await click(byText("Novo pedido"));
    await type("#order-customer", CUSTOMER);
    await click(`//*[@role="listbox"]//*[@role="option" and starts-with(normalize-space(), "${CUSTOMER}")]`);
    const dish = storefront.dishes.find((entry) => !entry.choice_groups?.length && !entry.addon_groups?.length);
    // Above the restaurant's minimum order.
    const times = Math.ceil((profile.min_order_cents ?? 2000) / dish.price_cents) + 1;
    for (let i = 0; i < times; i++) await click(`[data-testid="dish-${dish.id}"]`, "css selector");
    await click(byText("Lançar pedido"));

    await explained(() =>
      waitFor(
        async () => /Este pedido já foi lançado: #\d+/.test(await text('[role="alertdialog"]')),
        "the notice of the order found",
        20_000,
      ),
    );
    assert.equal(await counterOpen(), false);
    const made = (await adminGet(platform.url, storefront.token, ordersPath)).filter(
      (order) => !before.some((old) => old.id === order.id),
    );
    assert.equal(made.length, 1, "one order on the platform");
    assert.equal(proxy.seen("POST", creates) - sent, 1, "one create sent");
    assert.match(await text('[role="alertdialog"]'), new RegExp(`Este pedido já foi lançado: #${made[0].daily_number}\\b`));
    await click(byText("Entendi"));
  });

  // A store switch the platform never hears of says so, and the switch stays as it was.
  it("shows a failed store switch and keeps its state, then switches on the next try", async () => {
    const statusPath = /\/restaurants\/[^/]+\/status$/;
    const switchState = () =>
      client().executeScript(
        "return document.querySelector('[data-testid=\"store-status-switch\"]')?.getAttribute('aria-checked')",
        [],
      );
    const before = await switchState();
    proxy.failNext("POST", statusPath, "refuse");
    await click('[data-testid="store-status-switch"]', "css selector");
    await explained(() =>
      waitFor(
        async () => (await text('[role="alertdialog"]')).includes("Não foi possível mudar o status da loja"),
        "the failure shown",
      ),
    );
    assert.match(await text('[role="alertdialog"]'), /Não foi possível conectar ao servidor/);
    await click(byText("Entendi"));
    await waitFor(async () => (await switchState()) === before, "the switch back as it was");

    // Twice more, with nothing in the way: away and back, as the platform records.
    for (const expected of [before === "true" ? "false" : "true", before]) {
      await click('[data-testid="store-status-switch"]', "css selector");
      // The switch turns at once; the platform's record follows its answer.
      await waitFor(async () => (await switchState()) === expected, `the switch at ${expected}`);
      const saved = () => adminGet(platform.url, storefront.token, `/restaurants/${storefront.restaurantId}/profile`);
      await waitFor(async () => String((await saved()).is_open) === expected, `the platform's record at ${expected}`);
      assert.equal(await switchState(), expected);
    }
  });

  // The board polls every second here: a list that did not change is revalidated by the web view's
  // cache (If-None-Match → 304), not sent whole again.
  it("revalidates an unchanged orders list instead of fetching it whole", async () => {
    const polls = () => proxy.requests("GET", /\/restaurants\/[^/]+\/orders$/);
    const before = polls().length;
    await waitFor(() => polls().length >= before + 3, "three more polls");
    const revalidated = polls().filter((poll) => poll.headers["if-none-match"] && poll.status === 304);
    assert.ok(revalidated.length > 0, JSON.stringify(polls().slice(-5).map((poll) => poll.status)));
  });
});
