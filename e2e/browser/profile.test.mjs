// The restaurant page in Chromium against the local platform: the address through a postal-code
// lookup the platform answers, today's hours, delivery by neighbourhood, all found again after a
// reload; a save that fails is shown and its retry confirmed; then the header switch closes the store
// (a storefront order is refused) and opens it.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { assertAccessible } from "../support/accessibility.mjs";
import { browserBoard } from "../support/browser-board.mjs";
import { placeStorefrontOrder } from "../support/platform.mjs";
import {
  adminGet,
  demoStorefront,
  orderBody,
} from "../support/storefront-orders.mjs";
import { harnessFetch } from "../support/harness-fetch.mjs";

const WAIT_MS = 20_000;
const DAYS = [
  "Domingo",
  "Segunda-feira",
  "Terça-feira",
  "Quarta-feira",
  "Quinta-feira",
  "Sexta-feira",
  "Sábado",
];
let storefront;
let page;
const board = browserBoard({
  waitMs: WAIT_MS,
  setUp: async ({ platform }) => {
    storefront = await demoStorefront(platform.url);
    // Nothing may leave the machine: the postal lookup must be answered by the platform.
    ({ page } = await board.signedIn({ viewport: { width: 1280, height: 900 } }));
  },
});
const { skip } = board;

// Delivered to a neighbourhood the delivery test left in the served list.
const placeOrder = (customer) =>
  placeStorefrontOrder(board.platform.url, {
    ...orderBody(storefront, { customer }),
    customer_neighborhood: "Vila Teste Norte",
  });

const profileOf = () =>
  adminGet(
    board.platform.url,
    storefront.token,
    `/restaurants/${storefront.restaurantId}/profile`,
  );

async function openTab(tab) {
  await page.goto(`${board.platform.url}/profile?tab=${tab}`);
  await page.getByTestId("profile-page").waitFor();
  await page.getByRole("button", { name: "Editar", exact: true }).waitFor();
}

async function save() {
  await page.getByRole("button", { name: "Salvar", exact: true }).click();
  await page.getByRole("button", { name: "Editar", exact: true }).waitFor();
}

function todayIn(timeZone) {
  const name = new Intl.DateTimeFormat("en-US", {
    timeZone,
    weekday: "short",
  }).format(new Date());
  return ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"].indexOf(name);
}

describe("restaurant page in the browser", { skip }, () => {
  test("every tab passes the accessibility check", async () => {
    for (const [tab, label] of [
      ["about", "Sobre"],
      ["payments", "Pagamentos"],
      ["location", "Localização"],
      ["delivery", "Entrega"],
      ["categories", "Categorias"],
      ["horary", "Horários"],
      ["printing", "Impressão"],
    ]) {
      await page.goto(`${board.platform.url}/profile?tab=${tab}`);
      await page.getByRole("tab", { name: new RegExp(label), selected: true }).waitFor();
      await page.getByRole("tabpanel").first().waitFor();
      await assertAccessible(page, `the profile tab ${label}`);
    }
  });

  test("the address is filled from the platform's postal lookup and kept", async (t) => {
    const { address } = await profileOf();
    const digits = address.cep.replace(/\D/g, "");
    const lookup = await harnessFetch(`${board.platform.url}/api/cep/v2/${digits}`);
    if (!(lookup.headers.get("content-type") ?? "").includes("json")) {
      t.skip("this platform build does not answer postal-code lookups");
      return;
    }
    const answer = await lookup.json();

    await openTab("location");
    await page.getByRole("button", { name: "Editar", exact: true }).click();
    await page.getByLabel("Endereço").fill("Rua Provisória");
    await page.getByLabel("CEP").fill("");
    await page.getByLabel("CEP").pressSequentially(digits);
    await page.waitForFunction(
      (street) => document.getElementById("location-street")?.value === street,
      answer.street,
    );
    assert.equal(
      await page
        .getByLabel("Nº")
        .evaluate((input) => input === document.activeElement),
      true,
    );
    await page.getByLabel("Nº").fill("4321");
    await save();

    await page.reload();
    await page.getByRole("button", { name: "Editar", exact: true }).waitFor();
    assert.equal(await page.getByLabel("Endereço").inputValue(), answer.street);
    assert.equal(await page.getByLabel("Nº").inputValue(), "4321");
    assert.equal(
      await page.getByLabel("CEP").inputValue(),
      `${digits.slice(0, 5)}-${digits.slice(5)}`,
    );
  });

  test("today's weekday is closed in the weekly hours and stays closed", async () => {
    const { timezone } = await profileOf();
    const today = DAYS[todayIn(timezone || "America/Sao_Paulo")];
    await openTab("horary");
    await page.getByRole("button", { name: "Editar", exact: true }).click();
    const day = page.getByRole("checkbox", { name: today });
    if ((await day.getAttribute("aria-checked")) !== "true") {
      await day.click();
      await save();
      await page.getByRole("button", { name: "Editar", exact: true }).click();
    }
    await day.click();
    await save();

    await page.reload();
    await page.getByRole("button", { name: "Editar", exact: true }).waitFor();
    assert.equal(
      await page
        .getByRole("checkbox", { name: today })
        .getAttribute("aria-checked"),
      "false",
    );
    const saved = await profileOf();
    assert.equal(
      saved.business_hours.some(
        (entry) =>
          entry.day_of_week === todayIn(timezone || "America/Sao_Paulo"),
      ),
      false,
    );
  });

  test("a save the platform never receives is shown, and the retry says Salvo", async () => {
    await openTab("categories");
    await page.getByRole("button", { name: "Editar", exact: true }).click();
    const segments = "**/profile/segments";
    await page.route(segments, (route) => route.abort("connectionrefused"));
    await page.getByRole("button", { name: "Salvar", exact: true }).click();
    const alert = page.getByRole("alert");
    await alert.waitFor();
    assert.match(await alert.innerText(), /Não foi possível conectar ao servidor/);
    // Still editing, so the operator can try again.
    await page.getByRole("button", { name: "Cancelar", exact: true }).waitFor();

    await page.unroute(segments);
    await page.getByRole("button", { name: "Salvar", exact: true }).click();
    await page.getByRole("status").filter({ hasText: "Salvo" }).waitFor();
    assert.equal(await page.getByRole("alert").count(), 0);
    await page.getByRole("button", { name: "Editar", exact: true }).waitFor();
  });

  test("delivery by neighbourhood with two fees is kept", async () => {
    await openTab("delivery");
    await page.getByRole("button", { name: "Editar", exact: true }).click();
    await page.getByRole("radio", { name: "Por zona / bairro" }).click();
    await page.getByLabel("Raio de entrega (km)").fill("2,5");
    const search = page.getByLabel("Buscar por bairros");
    for (const name of ["Vila Teste Norte", "Vila Teste Sul"]) {
      await search.fill(name);
      await search.press("Enter");
    }
    await page.getByLabel("Taxa Vila Teste Norte").fill("350");
    await page.getByLabel("Taxa Vila Teste Sul").fill("1275");
    await save();

    await page.reload();
    await page.getByRole("button", { name: "Editar", exact: true }).waitFor();
    assert.equal(
      await page
        .getByRole("radio", { name: "Por zona / bairro" })
        .getAttribute("aria-checked"),
      "true",
    );
    assert.equal(
      await page.getByLabel("Raio de entrega (km)").inputValue(),
      "2,5",
    );
    assert.equal(
      await page.getByLabel("Taxa Vila Teste Norte").inputValue(),
      "R$\u00a03,50",
    );
    assert.equal(
      await page.getByLabel("Taxa Vila Teste Sul").inputValue(),
      "R$\u00a012,75",
    );
    const saved = await profileOf();
    assert.equal(saved.delivery_radius_meters, 2500);
    assert.deepEqual(
      saved.delivery_neighborhoods
        .filter((n) => n.neighborhood_name.startsWith("Vila Teste"))
        .map((n) => n.fee_cents),
      [350, 1275],
    );
  });

  test("the header switch closes the store for the storefront and opens it again", async () => {
    await openTab("about");
    const toggle = page.getByTestId("store-status-switch");
    const settled = (open) =>
      page.waitForFunction((checked) => {
        const button = document.querySelector(
          "[data-testid=store-status-switch]",
        );
        return (
          button?.getAttribute("aria-checked") === checked && !button.disabled
        );
      }, String(open));
    await toggle.waitFor();
    if ((await toggle.getAttribute("aria-checked")) === "false") {
      await toggle.click();
      await settled(true);
    }

    await toggle.click();
    // Shown closed before the platform answers.
    assert.equal(await toggle.getAttribute("aria-checked"), "false");
    await settled(false);
    assert.equal((await profileOf()).is_open, false);
    await assert.rejects(placeOrder("Cliente Fechado"), /fechad/i);

    await page.mouse.move(0, 0);
    await toggle.click();
    await settled(true);
    assert.equal((await profileOf()).is_open, true);
    await placeOrder("Cliente Aberto");
  });
});
