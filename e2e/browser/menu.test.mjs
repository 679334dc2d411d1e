// The dishes screen in Chromium against the local platform: a dish with a photo, a choice group and
// an add-on group is created as a draft and published, priced inline, paused for today and deleted
// with its typed name; abandoned uploads are discarded together when the drawer closes.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { assertAccessible } from "../support/accessibility.mjs";
import { browserBoard } from "../support/browser-board.mjs";

const board = browserBoard({ setUp: openDishes });
const { skip } = board;

// A 1×1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);
const photo = (name) => ({ name, mimeType: "image/png", buffer: PNG });

let page;

async function openDishes() {
  ({ page } = await board.signedIn({ viewport: { width: 1400, height: 900 } }));
  await page.getByRole("navigation", { name: "Navegação principal" }).getByRole("link", { name: "Pratos" }).click();
  await page.getByTestId("dishes-table").waitFor();
}

const mediaFile = (key) => path.join(board.platform.dataDir, "media", key);
const drawer = () => page.getByRole("dialog", { name: "Criar Pratos" });
const section = (heading) =>
  drawer()
    .locator("section")
    .filter({ has: page.getByRole("heading", { name: heading }) });
const dishRow = (name) => page.getByTestId("dishes-table").getByRole("row").filter({ hasText: name });

/** Picks a file in a photo field and waits for its upload to storage. */
async function upload(input, name) {
  const presigned = page.waitForResponse((res) => res.url().includes("/media/presign") && res.ok());
  const stored = page.waitForResponse((res) => res.url().includes("/storage/v1/upload") && res.ok());
  await input.setInputFiles(photo(name));
  const { storage_key: key } = await (await presigned).json();
  await stored;
  return key;
}

/** Drags an item by its handle until it sits above another. */
async function dragAbove(handle, target) {
  const from = await handle.boundingBox();
  const to = await target.boundingBox();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2 - 8, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + 2, { steps: 12 });
  await page.mouse.up();
}

/** Waits for the next dish update and answers its request and response bodies. */
async function nextDishUpdate(action) {
  const answer = page.waitForResponse((res) => res.request().method() === "PUT" && /\/dishes\//.test(res.url()));
  await action();
  const response = await answer;
  assert.equal(response.ok(), true, await response.text());
  return { sent: response.request().postDataJSON(), dish: await response.json() };
}

describe("menu management", { skip }, () => {
  test("closing the drawer discards every pending photo in one request", async () => {
    await assertAccessible(page, "the menu");
    await page.getByRole("button", { name: "Adicionar Prato" }).click();
    await drawer().waitFor();
    await assertAccessible(page, "the dish drawer");
    const dishKey = await upload(drawer().getByTestId("photo-input-dish"), "prato.png");
    await section("Escolhas exclusivas").getByRole("button", { name: "Adicionar grupo" }).click();
    const optionKey = await upload(
      section("Escolhas exclusivas").getByTestId("photo-input-ingredient").first(),
      "opcao.png",
    );
    assert.ok(fs.existsSync(mediaFile(dishKey)) && fs.existsSync(mediaFile(optionKey)));

    const discards = [];
    const onRequest = (request) => {
      if (request.method() === "DELETE" && /\/media$/.test(new URL(request.url()).pathname)) discards.push(request);
    };
    page.on("request", onRequest);
    const answered = page.waitForResponse((res) => res.request().method() === "DELETE" && /\/media$/.test(res.url()));
    await drawer().getByRole("button", { name: "Fechar", exact: true }).first().click();
    // Unsaved work is kept until the operator agrees to drop it; only then do the photos go.
    const confirm = page.getByRole("alertdialog", { name: "Descartar alterações?" });
    await confirm.waitFor();
    assert.equal(discards.length, 0);
    await confirm.getByRole("button", { name: "Descartar", exact: true }).click();
    await answered;
    page.off("request", onRequest);

    assert.equal(discards.length, 1);
    assert.deepEqual(discards[0].postDataJSON().storage_keys.sort(), [dishKey, optionKey].sort());
    assert.equal(fs.existsSync(mediaFile(dishKey)), false);
    assert.equal(fs.existsSync(mediaFile(optionKey)), false);
  });

  test("a dish is created with its groups and photo, published, priced, paused and deleted", async () => {
    const name = "Hambúrguer da Casa";
    await page.getByRole("button", { name: "Adicionar Prato" }).click();
    await upload(drawer().getByTestId("photo-input-dish"), "casa.png");
    await drawer().getByLabel("Nome do prato").fill(name);
    await drawer().getByLabel("Preço", { exact: true }).first().fill("3290");

    // Two ingredients, the second dragged above the first: the saved order is the one on screen.
    const ingredients = drawer().getByTestId("ingredients-editor");
    await ingredients.getByRole("button", { name: "Adicionar", exact: true }).click();
    await ingredients.getByRole("button", { name: "Adicionar", exact: true }).click();
    await ingredients.getByPlaceholder("Nome do ingrediente").nth(0).fill("Pão");
    await ingredients.getByPlaceholder("Nome do ingrediente").nth(1).fill("Carne");
    await dragAbove(
      ingredients.getByRole("button", { name: "Drag to reorder" }).nth(1),
      ingredients.getByRole("button", { name: "Drag to reorder" }).nth(0),
    );
    await page.waitForFunction(
      () => [...document.querySelectorAll('[data-testid="ingredients-editor"] input[placeholder="Nome do ingrediente"]')]
        .map((input) => input.value).join() === "Carne,Pão",
    );

    const choice = section("Escolhas exclusivas");
    await choice.getByRole("button", { name: "Adicionar grupo" }).click();
    await choice.getByLabel("Título do grupo").fill("Ponto da carne");
    await choice.getByPlaceholder("Nome da opção").nth(0).fill("Ao ponto");
    await choice.getByPlaceholder("Nome da opção").nth(1).fill("Bem passado");
    await choice.getByRole("radio", { name: /Bem passado/ }).check();

    const addons = section("Grupos de adicionais");
    await addons.getByRole("button", { name: "Adicionar grupo" }).click();
    await addons.getByLabel("Título do grupo").fill("Extras");
    await addons.getByPlaceholder("Nome do item").nth(0).fill("Bacon");
    // The group's maximum 2 is taken by its two items: a third is refused.
    await addons.getByRole("button", { name: "Adicionar item" }).click();
    await page.getByRole("alertdialog", { name: "Limites inválidos" }).getByRole("button", { name: "Entendi" }).click();

    const created = page.waitForResponse((res) => res.request().method() === "POST" && /\/dishes$/.test(res.url()));
    await drawer().getByRole("button", { name: "Salvar rascunho" }).click();
    const response = await created;
    assert.equal(response.ok(), true, await response.text());
    const sent = response.request().postDataJSON();
    assert.equal(sent.status, "draft");
    assert.equal(sent.available, false);
    assert.equal(sent.price_cents, 3290);
    assert.deepEqual(
      sent.ingredients.map((entry) => entry.name),
      ["Carne", "Pão"],
    );
    assert.deepEqual(
      sent.choice_groups.map((group) => group.options.map((option) => [option.name, option.is_default])),
      [
        [
          ["Ao ponto", false],
          ["Bem passado", true],
        ],
      ],
    );
    assert.deepEqual(
      sent.addon_groups.map((group) => [group.title, group.options.map((option) => option.name)]),
      [["Extras", ["Bacon"]]],
    );
    const dish = await response.json();
    assert.ok(dish.image_url, "the saved dish has its photo");
    assert.equal(dish.choice_groups.length, 1);
    assert.equal(dish.addon_groups.length, 1);

    // The demo menu fills more than one page: find the new dish by its name.
    await page.getByLabel("Filtrar", { exact: true }).fill("da casa");
    const row = dishRow(name);
    await row.getByText("Rascunho").waitFor();

    const published = await nextDishUpdate(() => row.getByRole("switch", { name: "No Cardápio" }).click());
    assert.deepEqual(published.sent, { available: true, status: "published" });
    await row.getByText("Rascunho").waitFor({ state: "detached" });

    const priced = await nextDishUpdate(async () => {
      await row.getByLabel("Preço").fill("4590");
      await row.getByRole("button", { name: "Confirmar preço" }).click();
    });
    assert.deepEqual(priced.sent, { price_cents: 4590 });
    assert.equal(await row.getByLabel("Preço").inputValue(), "R$\u00a045,90");

    const paused = await nextDishUpdate(() => row.getByRole("switch", { name: "Pausar hoje" }).click());
    const until = new Date(paused.sent.unavailable_until);
    const zone = "America/Sao_Paulo";
    const clock = new Intl.DateTimeFormat("en-GB", { timeZone: zone, hour: "2-digit", minute: "2-digit" });
    assert.equal(clock.format(until), "00:00");
    assert.ok(until.getTime() > Date.now() && until.getTime() - Date.now() <= 25 * 3600_000);
    await row.getByRole("switch", { name: "Pausar hoje", checked: true }).waitFor();

    await row.getByRole("button", { name: "Excluir prato" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Excluir prato" });
    const remove = confirm.getByRole("button", { name: "Excluir definitivamente" });
    await confirm.getByPlaceholder(name).fill("Hambúrguer da casa");
    assert.equal(await remove.isDisabled(), true);
    await confirm.getByPlaceholder(name).fill(` ${name} `);
    await remove.click();
    await row.waitFor({ state: "detached" });
  });
});
