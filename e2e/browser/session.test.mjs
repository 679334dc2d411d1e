// The UI in Chromium against the local platform serving the built bundle: registration with the
// e-mailed code, sign-in with the demo account, restaurant switching, sign-out wiping the per-user
// keys, and the narrow-window bottom bar.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { assertAccessible } from "../support/accessibility.mjs";
import { browserBoard } from "../support/browser-board.mjs";
import { DEMO_EMAIL, DEMO_PASSWORD, readOutbox } from "../support/platform.mjs";

const board = browserBoard();
const { skip } = board;

/** A page that may talk to loopback only; the postal-code services answer from the test. */
async function openPage({ width = 1280, height = 800 } = {}) {
  const cep = `${board.platform.url}/__test-cep`;
  const { context, page } = await board.openPage({
    viewport: { width, height },
    config: { postalCodePrimaryUrl: `${cep}/primary`, postalCodeFallbackUrl: `${cep}/fallback` },
  });
  await context.route(
    `${cep}/primary/api/cep/v2/*`,
    (route) =>
      route.fulfill({
        contentType: "application/json",
        body: JSON.stringify({
          street: "Avenida Paulista",
          city: "São Paulo",
          state: "SP",
          neighborhood: "Bela Vista",
        }),
      }),
  );
  return { context, page };
}

async function kuvariKeys(page) {
  return page.evaluate(() =>
    Object.keys(localStorage).filter((key) => key.startsWith("kuvari")),
  );
}

const signIn = (page, email, password) => board.signIn(page, email, password);

describe("session in the browser", { skip }, () => {
  test("registers a new restaurant with the e-mailed code and signs out", async () => {
    const { context, page } = await openPage();
    try {
      const email = `dono.${Date.now()}@pizzaria.test`;
      await page.goto(`${board.platform.url}/register`);
      assert.equal(await page.title(), "Kuvari Adm | Cadastro");
      await assertAccessible(page, "the registration");
      await page.getByLabel("E-mail").fill(email);
      await page.getByLabel("Senha").fill("segredo-forte");
      await page
        .getByLabel("Nome da Minha Loja")
        .pressSequentially("Pão de Açúcar!");
      assert.equal(
        await page.getByLabel("Link da loja (slug)").inputValue(),
        "pao-de-acucar",
      );
      await page.getByLabel("CNPJ/CPF").pressSequentially("12345678000190");
      assert.equal(
        await page.getByLabel("CNPJ/CPF").inputValue(),
        "12.345.678/0001-90",
      );
      await page.getByLabel("WhatsApp").pressSequentially("11987654321");
      assert.equal(
        await page.getByLabel("WhatsApp").inputValue(),
        "(11) 98765-4321",
      );
      await page.getByText("Link disponível.").waitFor();
      await page.getByRole("button", { name: "Iniciar cadastro" }).click();

      await page
        .getByRole("heading", { name: "Confirme seu e-mail" })
        .waitFor();
      const [mail] = (await readOutbox(board.platform.url, email)).filter(
        (message) => message.code,
      );
      assert.ok(mail?.code, "the platform e-mailed a code");
      await page.getByLabel("Código de confirmação").fill(mail.code);
      await page.getByRole("button", { name: "Confirmar e-mail" }).click();

      await page
        .getByRole("heading", { name: "Onde está a sua loja?" })
        .waitFor();
      await page.getByLabel("CEP").pressSequentially("01310100");
      await page.waitForFunction(
        () => document.activeElement?.id === "register-number",
      );
      assert.equal(await page.getByLabel("Cidade").inputValue(), "São Paulo");
      assert.equal(
        await page.getByLabel("Endereço").inputValue(),
        "Avenida Paulista",
      );
      await page.getByLabel("Número").pressSequentially("1500a");
      assert.equal(await page.getByLabel("Número").inputValue(), "1500");
      await page
        .getByRole("button", { name: "Finalizar cadastro do meu restaurante" })
        .click();
      await page.getByText("Cadastro finalizado!").waitFor();
      await page.waitForURL(`${board.platform.url}/dashboard`);
      await page
        .getByTestId("restaurant-switcher")
        .filter({ hasText: "Pão de Açúcar!" })
        .waitFor();
      assert.equal(await page.title(), "Kuvari Adm | Painel");

      assert.ok(
        (await kuvariKeys(page)).some((key) => key.startsWith("kuvari.u.")),
      );
      await page.getByTestId("sign-out").click();
      await page.waitForURL(`${board.platform.url}/login`);
      assert.deepEqual(
        (await kuvariKeys(page)).filter((key) => key !== "kuvari-adm-theme"),
        [],
        "sign-out leaves no per-user key behind",
      );
    } finally {
      await context.close();
    }
  });

  test("signs in with the demo account, switches restaurants and wipes the keys on sign-out", async () => {
    const { context, page } = await openPage();
    try {
      await page.goto(`${board.platform.url}/login`);
      await page.getByRole("button", { name: "Entrar" }).waitFor();
      await assertAccessible(page, "the sign-in");
      await signIn(page, DEMO_EMAIL, DEMO_PASSWORD);
      const switcher = page.getByTestId("restaurant-switcher");
      await switcher.filter({ hasText: "Cantina Kuvari" }).waitFor();
      await page.getByTestId("dashboard-page").waitFor();

      // A second store under the same owner, created from the management page.
      await switcher.click();
      await page
        .getByRole("option", { name: "Gerenciar restaurantes" })
        .click();
      await page.waitForURL(`${board.platform.url}/restaurants`);
      await page.getByRole("button", { name: "Nova loja" }).click();
      await page.getByLabel("Nome da loja").fill("Cantina Filial");
      await page.getByLabel("E-mail").fill("filial@cantina.test");
      await page.getByRole("button", { name: "Cadastrar loja" }).click();
      await switcher.filter({ hasText: "Cantina Filial" }).waitFor();
      const branchId = await page.evaluate(() => {
        const user = localStorage.getItem("kuvari.active_auth_user_id");
        return localStorage.getItem(`kuvari.u.${user}.restaurant_id`);
      });

      await switcher.click();
      await page.getByRole("option", { name: "Cantina Kuvari" }).click();
      await switcher.filter({ hasText: "Cantina Kuvari" }).waitFor();
      const state = await page.evaluate(() => {
        const user = localStorage.getItem("kuvari.active_auth_user_id");
        return {
          active: localStorage.getItem(`kuvari.u.${user}.restaurant_id`),
          profile: JSON.parse(
            localStorage.getItem(`kuvari.u.${user}.restaurant_profile`) ??
              "null",
          ),
        };
      });
      assert.notEqual(state.active, branchId);
      await page.waitForFunction(() => {
        const user = localStorage.getItem("kuvari.active_auth_user_id");
        const profile = JSON.parse(
          localStorage.getItem(`kuvari.u.${user}.restaurant_profile`) ?? "null",
        );
        return profile?.trade_name === "Cantina Kuvari";
      });

      await page.evaluate(() => {
        const user = localStorage.getItem("kuvari.active_auth_user_id");
        localStorage.setItem(
          `kuvari.order_print_status.${user}.r1`,
          '{"o1":true}',
        );
        localStorage.setItem(`kuvari.u.${user}.orders_alert_muted`, "1");
      });
      const user = await page.evaluate(() =>
        localStorage.getItem("kuvari.active_auth_user_id"),
      );
      await page.getByTestId("sign-out").click();
      await page.waitForURL(`${board.platform.url}/login`);
      assert.deepEqual(
        (await kuvariKeys(page)).filter((key) => key !== "kuvari-adm-theme").sort(),
        [`kuvari.order_print_status.${user}.r1`, "kuvari.print_marks_owner"],
        "sign-out wipes every per-user key and keeps only the signing-out user's print marks",
      );

      // The panel is closed again: its routes lead back to the sign-in page.
      await page.goto(`${board.platform.url}/orders`);
      await page.waitForURL(`${board.platform.url}/login`);
    } finally {
      await context.close();
    }
  });

  test("a 600 px window shows the bottom bar and the splash goes after the first frame", async () => {
    const { context, page } = await openPage({ width: 600, height: 900 });
    try {
      await page.goto(`${board.platform.url}/`);
      await page.waitForURL(`${board.platform.url}/login`);
      await page.waitForSelector("#brand-splash", { state: "detached" });
      await page.getByLabel("E-mail").fill(DEMO_EMAIL);
      await page.getByLabel("Senha").fill(DEMO_PASSWORD);
      await page.getByRole("button", { name: "Entrar" }).click();
      await page.waitForURL(`${board.platform.url}/dashboard`);
      const bar = page.getByTestId("bottom-bar");
      await bar.waitFor();
      const labels = (await bar.getByRole("link").allInnerTexts()).map((text) =>
        text.split("\n")[0].trim(),
      );
      assert.deepEqual(labels, [
        "Início",
        "Pratos",
        "Pedidos",
        "Motos",
        "Loja",
      ]);
      assert.equal(await page.getByTestId("header-nav").isVisible(), false);
      await bar.getByRole("link", { name: "Pratos" }).click();
      await page.waitForURL(`${board.platform.url}/dishes`);

      await page.setViewportSize({ width: 1024, height: 800 });
      await page.getByTestId("header-nav").waitFor();
      assert.equal(await bar.isVisible(), false);
    } finally {
      await context.close();
    }
  });

  // Last: it changes the demo account's password.
  test("recovers the password through the e-mailed link", async () => {
    const { context, page } = await openPage();
    try {
      await page.goto(`${board.platform.url}/reset-password`);
      await page
        .getByText(
          "Este link de recuperacao e invalido ou expirou. Solicite um novo envio.",
        )
        .waitFor();
      await page
        .getByRole("link", { name: "Recuperar senha novamente" })
        .click();
      await page.waitForURL(`${board.platform.url}/forgot-password`);
      assert.equal(await page.title(), "Kuvari Adm | Recuperar senha");
      await page.getByLabel("E-mail").fill(DEMO_EMAIL);
      await page.getByRole("button", { name: "Enviar link" }).click();
      await page.getByText(/Se o e-mail estiver cadastrado/).waitFor();

      const recovery = (await readOutbox(board.platform.url, DEMO_EMAIL))
        .filter((m) => m.kind === "recovery" || /recover/i.test(m.link ?? ""))
        .at(-1);
      assert.ok(recovery?.link, "the platform e-mailed a recovery link");
      await page.goto(recovery.link);
      await page.waitForURL((url) => url.pathname === "/reset-password");
      await page.getByLabel("Nova senha").fill("nova-senha-1");
      await page.getByLabel("Confirmar senha").fill("nova-senha-2");
      await page.getByRole("button", { name: "Salvar senha" }).click();
      await page.getByText("As senhas nao coincidem").waitFor();
      await page.getByLabel("Confirmar senha").fill("nova-senha-1");
      await page.getByRole("button", { name: "Salvar senha" }).click();
      await page.waitForURL(`${board.platform.url}/dashboard`);

      await page.getByTestId("sign-out").click();
      await page.waitForURL(`${board.platform.url}/login`);
      await page.getByLabel("E-mail").fill(DEMO_EMAIL);
      await page.getByLabel("Senha").fill(DEMO_PASSWORD);
      await page.getByRole("button", { name: "Entrar" }).click();
      await page.getByText("E-mail ou senha invalidos.").waitFor();
      await page.getByLabel("Senha").fill("nova-senha-1");
      await page.getByRole("button", { name: "Entrar" }).click();
      await page.waitForURL(`${board.platform.url}/dashboard`);
    } finally {
      await context.close();
    }
  });
});
