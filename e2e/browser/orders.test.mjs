// The orders board in Chromium against the local platform: a storefront order shows up with the
// next poll, goes through "Preparar", "Entregar" with a rider and "Finalizar"; another is cancelled
// with the typed confirmation; the counter dialog fits the window from 600 to 1920 px.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { assertAccessible } from "../support/accessibility.mjs";
import { browserBoard } from "../support/browser-board.mjs";
import { tabThrough } from "../support/keyboard-walk.mjs";
import {
  adminGet,
  demoStorefront,
  placeOrder,
} from "../support/storefront-orders.mjs";

const POLL_MS = 1500;
const WAIT_MS = 20_000;
let storefront;
const board = browserBoard({
  waitMs: WAIT_MS,
  setUp: async ({ platform }) => {
    storefront = await demoStorefront(platform.url);
  },
});
const { skip } = board;

async function openBoard() {
  // The poll is shortened so that "within one poll" fits a test run.
  const { context, page } = await board.signedIn({
    viewport: { width: 1280, height: 900 },
    config: { ordersPollMs: POLL_MS },
  });
  await page
    .getByRole("navigation", { name: "Navegação principal" })
    .getByRole("link", { name: /Pedidos/ })
    .click();
  await page.getByTestId("orders-board").waitFor();
  return { context, page };
}

/** The table row of the order with this number. */
function row(page, number) {
  return page.getByRole("row").filter({
    has: page.getByRole("cell", { name: String(number), exact: true }),
  });
}

async function showFilter(page, label) {
  await page
    .getByRole("radiogroup", { name: "Filtrar por status" })
    .getByRole("radio", { name: label })
    .click();
}

/** How far each of these reaches past the dialog's left and right edges (0 when inside). */
async function pastDialogEdges(dialog, parts) {
  const frame = await dialog.boundingBox();
  const out = [];
  for (const [name, locator] of parts) {
    for (const [index, part] of (await locator.all()).entries()) {
      const box = await part.boundingBox();
      assert.ok(box, `${name} ${index} has a box`);
      const left = frame.x - box.x;
      const right = box.x + box.width - (frame.x + frame.width);
      // Half a pixel for sub-pixel layout.
      if (left > 0.5 || right > 0.5) out.push({ name, index, left, right });
    }
  }
  return out;
}

/** What has the focus: its accessible name as a person would read it, and whether it shows. */
function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return { name: "", visible: false };
    const labelled = element.getAttribute("aria-labelledby");
    const name = (
      element.getAttribute("aria-label") ??
      (labelled ? document.getElementById(labelled)?.textContent : null) ??
      element.labels?.[0]?.textContent ??
      element.textContent ??
      ""
    ).trim();
    const style = getComputedStyle(element);
    const outline = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0;
    const ring = style.boxShadow !== "none" && style.boxShadow !== "";
    return { name, visible: outline || ring };
  });
}

/** Presses Tab until the element named `name` has the focus, which must be visible there. */
async function tabTo(page, name, limit = 80) {
  for (let step = 0; step < limit; step++) {
    await page.keyboard.press("Tab");
    const now = await focused(page);
    if (name.test(now.name)) {
      assert.ok(now.visible, `the focus on "${now.name}" is visible`);
      return;
    }
  }
  assert.fail(`Tab never reached ${name}`);
}

describe("orders board in the browser", { skip }, () => {
  test("a storefront order appears with the next poll and goes through to delivery", async () => {
    const { context, page } = await openBoard();
    try {
      // Without the app there is no automatic acceptance: the switch links to the download page.
      const download = page.getByTestId("auto-accept-download");
      assert.match(await download.getAttribute("href"), /\/pt-BR\/download$/);

      const customer = `Cliente Balcão ${Date.now()}`;
      const placed = await placeOrder(board.platform.url, storefront, { customer });
      const number = placed.daily_number;
      await showFilter(page, /^Pendente/);
      const order = row(page, number);
      await order
        .getByRole("cell", { name: customer })
        .waitFor({ timeout: POLL_MS * 2 + 5_000 });
      await page.getByRole("button", { name: /^Novos \(\d+\)$/ }).waitFor();
      await page
        .getByTestId("header-nav")
        .getByTestId("pending-badge")
        .waitFor();
      await assertAccessible(page, "the board with a new order");

      await showFilter(page, "Em andamento");
      await order.getByRole("button", { name: "Preparar" }).click();
      await order.getByText("Em preparo", { exact: true }).waitFor();
      // No printer in a browser: the order is accepted at once and marked as not printed.
      await order
        .getByRole("button", { name: "Comanda não impressa" })
        .waitFor();

      await order.getByRole("button", { name: "Entregar" }).click();
      const dispatch = page.getByRole("dialog", {
        name: `Enviar pedido ${number}`,
      });
      await dispatch.waitFor();
      await dispatch
        .getByRole("combobox", { name: "Motoboy (opcional)" })
        .click();
      const rider = page
        .getByRole("option")
        .filter({ hasNotText: "Sem motoboy" })
        .first();
      const riderText = await rider.textContent();
      await rider.click();
      await dispatch.getByRole("button", { name: "Iniciar entrega" }).click();
      await dispatch.waitFor({ state: "hidden" });
      await order.getByText("Em entrega", { exact: true }).waitFor();

      // The rider is on the order's details with a WhatsApp link.
      await order.getByRole("cell", { name: customer }).click();
      const details = page.getByRole("dialog", { name: `Pedido ${number}` });
      await details
        .getByText(`Motoboy: ${riderText.split(" · ")[0]}`)
        .waitFor();
      await assertAccessible(page, "the order's details");
      await details.getByRole("button", { name: "Imprimir" }).click();
      const print = page.getByRole("dialog", { name: "Imprimir comanda" });
      await print.getByLabel("Prévia da comanda").waitFor();
      await assertAccessible(page, "the print dialog");
      await page.keyboard.press("Escape");
      await print.waitFor({ state: "detached" });
      assert.match(
        await details
          .getByRole("link", { name: /\(\d\d\)/ })
          .getAttribute("href"),
        /^https:\/\/wa\.me\/55\d{10,11}$/,
      );
      await details.getByRole("button", { name: "Fechar" }).first().click();

      await order.getByRole("button", { name: "Finalizar" }).click();
      await order.waitFor({ state: "detached" }); // delivered orders leave "Em andamento"
      await showFilter(page, "Entregue");
      await row(page, number).getByText("Entregue", { exact: true }).waitFor();

      await page
        .getByRole("navigation", { name: "Navegação principal" })
        .getByRole("link", { name: /Motoboys/ })
        .click();
      await page.getByRole("heading", { name: /Motoboys/ }).first().waitFor();
      await assertAccessible(page, "the riders");
    } finally {
      await context.close();
    }
  });

  test("cancels an order only after its number or code was typed", async () => {
    const { context, page } = await openBoard();
    try {
      const customer = `Cliente Cancelado ${Date.now()}`;
      const placed = await placeOrder(board.platform.url, storefront, { customer });
      const number = placed.daily_number;
      const order = row(page, number);
      await order
        .getByRole("cell", { name: customer })
        .waitFor({ timeout: POLL_MS * 2 + 5_000 });

      await order.getByRole("button", { name: "Cancelar" }).click();
      const dialog = page.getByRole("dialog", { name: "Cancelar pedido" });
      await dialog.waitFor();
      const confirm = dialog.getByRole("button", { name: "Cancelar pedido" });
      await dialog.getByRole("combobox", { name: "Motivo" }).click();
      await page.getByRole("option", { name: "Outro" }).click();
      await dialog
        .getByLabel("Descrição")
        .fill("Cliente desistiu pelo telefone");
      const typed = dialog.getByLabel(/^Digite o número da comanda/);
      await typed.fill(String(number + 1000));
      assert.equal(await confirm.isDisabled(), true);
      await typed.fill(
        placed.code ? ` ${placed.code.toLowerCase()} ` : ` ${number} `,
      );
      await confirm.click();
      await dialog.waitFor({ state: "hidden" });
      await order.waitFor({ state: "detached" });

      await showFilter(page, "Cancelado");
      await row(page, number).getByText("Cancelado", { exact: true }).waitFor();
      await row(page, number).getByRole("cell", { name: customer }).click();
      await page.getByText("Motivo do cancelamento: Outro").waitFor();
      await page.getByText("Cliente desistiu pelo telefone").waitFor();
    } finally {
      await context.close();
    }
  });

  test("the counter dialog fits the window from 600 to 1920 px", async () => {
    const { context, page } = await openBoard();
    try {
      for (const viewport of [
        { width: 600, height: 800 },
        { width: 1280, height: 800 },
        { width: 1920, height: 1080 },
      ]) {
        const at = `${viewport.width} × ${viewport.height}`;
        await page.setViewportSize(viewport);
        await page.getByRole("button", { name: "Novo pedido" }).click();
        const dialog = page.getByTestId("new-order-dialog");
        const tiles = dialog.locator('[data-testid^="dish-"]');
        await tiles.first().waitFor();
        const chips = dialog
          .getByRole("group", { name: "Categorias" })
          .getByRole("button");
        assert.ok(
          (await chips.count()) > 2,
          `${at}: the demo menu's categories`,
        );

        const past = await pastDialogEdges(dialog, [
          [
            "search",
            dialog.getByRole("textbox", { name: "Buscar no cardápio" }),
          ],
          ["last chip", chips.last()],
          ["dish tile", tiles],
          [
            "launch button",
            dialog.getByRole("button", { name: /Lançar pedido/ }),
          ],
        ]);
        assert.deepEqual(past, [], `${at}: past the dialog's edges`);
        const scroll = await dialog.evaluate((element) => ({
          dialog: element.scrollWidth - element.clientWidth,
          page: document.documentElement.scrollWidth - window.innerWidth,
        }));
        assert.deepEqual(
          scroll,
          { dialog: 0, page: 0 },
          `${at}: horizontal scroll`,
        );
        if (viewport.width <= 1280)
          await assertAccessible(page, `the counter at ${at}`, [viewport.width]);

        // Nothing was typed or chosen: Esc closes at once.
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached" });
      }
    } finally {
      await context.close();
    }
  });

  test("a counter order whose answer was lost is found on the list, not sent twice", async () => {
    const { context, page } = await openBoard();
    try {
      const ordersPath = `/restaurants/${storefront.restaurantId}/orders`;
      const before = await adminGet(board.platform.url, storefront.token, ordersPath);
      // The create reaches the platform, but its answer never reaches the page.
      let creates = 0;
      await page.route(/\/orders$/, async (route) => {
        if (route.request().method() !== "POST") return route.fallback();
        creates++;
        await route.fetch();
        await route.abort("connectionreset");
      });

      await page.getByRole("button", { name: "Novo pedido" }).click();
      const dialog = page.getByTestId("new-order-dialog");
      const [customer] = await adminGet(
        board.platform.url,
        storefront.token,
        `/restaurants/${storefront.restaurantId}/customers`,
      );
      assert.ok(customer, "the demo restaurant has customers");
      await dialog
        .getByRole("combobox", { name: "Cliente" })
        .fill(customer.name);
      await page
        .getByRole("listbox", { name: "Clientes" })
        .getByRole("option", { name: new RegExp(`^${customer.name}`) })
        .first()
        .click();
      const dish = storefront.dishes.find(
        (entry) => !entry.choice_groups?.length && !entry.addon_groups?.length,
      );
      assert.ok(dish, "the demo menu has a dish without options");
      // Above the demo restaurant's R$ 20,00 minimum.
      const times = Math.ceil(2000 / dish.price_cents) + 1;
      for (let i = 0; i < times; i++)
        await dialog.getByTestId(`dish-${dish.id}`).click();
      await dialog.getByRole("button", { name: "Lançar pedido" }).click();

      const notice = page.getByRole("alertdialog");
      await notice.getByText(/^Este pedido já foi lançado: #\d+$/).waitFor();
      await dialog.waitFor({ state: "detached" });
      const after = await adminGet(board.platform.url, storefront.token, ordersPath);
      const made = after.filter(
        (order) => !before.some((old) => old.id === order.id),
      );
      assert.equal(creates, 1);
      assert.equal(made.length, 1, "one order on the platform");
      await notice
        .getByText(`Este pedido já foi lançado: #${made[0].daily_number}`, {
          exact: true,
        })
        .waitFor();
      await notice.getByRole("button", { name: "Entendi" }).click();
    } finally {
      await context.close();
    }
  });

  test("a counter ticket survives a stray Esc or click outside until the operator discards it", async () => {
    const { context, page } = await openBoard();
    try {
      await page.getByRole("button", { name: "Novo pedido" }).click();
      const dialog = page.getByTestId("new-order-dialog");
      const dish = storefront.dishes.find(
        (entry) => !entry.choice_groups?.length && !entry.addon_groups?.length,
      );
      await dialog.getByTestId(`dish-${dish.id}`).click();
      await dialog.getByTestId("ticket-line").waitFor();

      const confirm = page.getByRole("alertdialog", { name: "Descartar alterações?" });
      await page.keyboard.press("Escape");
      await confirm.getByRole("button", { name: "Continuar editando" }).click();
      await confirm.waitFor({ state: "detached" });
      await page.mouse.click(5, 5); // outside the dialog
      await confirm.getByRole("button", { name: "Continuar editando" }).click();
      assert.equal(await dialog.getByTestId("ticket-line").count(), 1);

      await page.keyboard.press("Escape");
      await confirm.getByRole("button", { name: "Descartar" }).click();
      await dialog.waitFor({ state: "detached" });
    } finally {
      await context.close();
    }
  });

  test("the board, an order's details and the print dialog are worked with the keyboard alone", async () => {
    const { context, page } = await openBoard();
    try {
      await page.locator('[data-testid^="order-row-"]').first().waitFor();
      const walked = {};
      walked.board = await tabThrough(page, page.locator("body"), 200);
      // Enter on a row's "Detalhes do pedido", then on its "Imprimir".
      await page.getByRole("button", { name: "Detalhes do pedido" }).first().focus();
      await page.keyboard.press("Enter");
      const details = page.getByRole("dialog", { name: /^Pedido / });
      await details.waitFor();
      walked.details = await tabThrough(page, details);
      await details.getByRole("button", { name: "Imprimir" }).focus();
      await page.keyboard.press("Enter");
      const print = page.getByRole("dialog", { name: "Imprimir comanda" });
      await print.getByLabel("Prévia da comanda").waitFor();
      walked.print = await tabThrough(page, print);
      for (const [screen, { controls, missed, withoutFocus }] of Object.entries(walked)) {
        assert.ok(controls > 0, `${screen}: no controls found`);
        assert.deepEqual({ missed, withoutFocus }, { missed: [], withoutFocus: [] }, screen);
      }
    } finally {
      await context.close();
    }
  });

  test("a counter order goes from Novo pedido to Lançar pedido with the keyboard alone", async () => {
    const { context, page } = await openBoard();
    try {
      const ordersPath = `/restaurants/${storefront.restaurantId}/orders`;
      const before = await adminGet(board.platform.url, storefront.token, ordersPath);
      const [customer] = await adminGet(
        board.platform.url,
        storefront.token,
        `/restaurants/${storefront.restaurantId}/customers`,
      );
      const dish = storefront.dishes.find(
        (entry) => !entry.choice_groups?.length && !entry.addon_groups?.length,
      );
      assert.ok(customer && dish, "the demo restaurant has a customer and a plain dish");

      await tabTo(page, /^Novo pedido/);
      await page.keyboard.press("Enter");
      const dialog = page.getByTestId("new-order-dialog");
      await dialog.getByTestId(`dish-${dish.id}`).waitFor();
      // The menu search has the focus and the first match is highlighted: Enter adds it, again
      // until the ticket is past the demo restaurant's minimum.
      await page.keyboard.type(dish.name);
      const times = Math.ceil(2000 / dish.price_cents) + 1;
      for (let i = 0; i < times; i++) await page.keyboard.press("Enter");
      await dialog.getByTestId("ticket-line").waitFor();

      await tabTo(page, /^Cliente/);
      await page.keyboard.type(customer.name);
      await page
        .getByRole("listbox", { name: "Clientes" })
        .getByRole("option", { name: new RegExp(`^${customer.name}`) })
        .first()
        .waitFor();
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");

      await tabTo(page, /^Lançar pedido/);
      await page.keyboard.press("Enter");
      await dialog.waitFor({ state: "detached" });
      const after = await adminGet(board.platform.url, storefront.token, ordersPath);
      const made = after.filter((order) => !before.some((old) => old.id === order.id));
      assert.equal(made.length, 1, "one order on the platform");
    } finally {
      await context.close();
    }
  });
});
