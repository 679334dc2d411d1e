// The dashboard of the demo restaurant in Chromium against the local platform: five figure cards,
// the revenue area over the chosen period and the month's top products as bars.
import { test } from "node:test";
import assert from "node:assert/strict";
import { assertAccessible } from "../support/accessibility.mjs";
import { browserBoard } from "../support/browser-board.mjs";

const board = browserBoard({ waitMs: 60_000 });
const { skip } = board;

async function signIn(viewport) {
  const { context, page } = await board.signedIn({ viewport });
  await page.getByTestId("dashboard-page").waitFor();
  return { context, page };
}

test(
  "the demo restaurant's month: five cards, the revenue area and the top products",
  { skip },
  async () => {
    const { context, page } = await signIn({ width: 1280, height: 900 });
    try {
      await page.getByTestId("figure-card").first().waitFor();
      await assertAccessible(page, "the dashboard");
      const titles = await page
        .getByTestId("figure-card")
        .locator("h2")
        .allTextContents();
      assert.deepEqual(titles, [
        "Faturamento Total (mês)",
        "Margem Bruta (mês)",
        "Pedidos (mês)",
        "Pedidos (dia)",
        "Cancelamentos (mês)",
      ]);
      const revenue = await page
        .getByRole("article", { name: "Faturamento Total (mês)" })
        .textContent();
      assert.match(revenue, /R\$\s?[\d.]+,\d{2}/);

      const chart = page.getByTestId("revenue-chart");
      await chart.locator(".recharts-area-area").waitFor();
      const threeMonths = await chart
        .locator(".recharts-xAxis .recharts-cartesian-axis-tick")
        .count();
      await chart.getByRole("combobox", { name: "Selecionar período" }).click();
      await page.getByRole("option", { name: "Últimos 7 dias" }).click();
      await chart.locator(".recharts-area-area").waitFor();
      const week = await chart
        .locator(".recharts-xAxis .recharts-cartesian-axis-tick")
        .count();
      assert.ok(
        week > 0 && week <= 7,
        `a week has at most 7 ticks, got ${week}`,
      );
      assert.ok(threeMonths > 0);

      const top = page.getByTestId("top-products-chart");
      await top.locator(".recharts-bar-rectangle").first().waitFor();
      const bars = await top.locator(".recharts-bar-rectangle").count();
      assert.ok(bars >= 1 && bars <= 5, `1 to 5 bars, got ${bars}`);
      assert.match(await top.textContent(), /\d+ itens no mês/);
    } finally {
      await context.close();
    }
  },
);

test(
  "an unreachable dashboard shows the error panel and retries",
  { skip },
  async () => {
    const { context, page } = await signIn({ width: 420, height: 800 });
    try {
      let failing = true;
      await context.route("**/dashboard", (route) =>
        failing && route.request().resourceType() === "fetch"
          ? route.abort("connectionrefused")
          : route.fallback(),
      );
      await page.reload();
      const panel = page.getByTestId("error-panel");
      await panel.waitFor();
      assert.match(
        await panel.textContent(),
        /Não foi possível carregar o dashboard/,
      );
      failing = false;
      await panel.getByRole("button", { name: "Tentar novamente" }).click();
      await page.getByTestId("dashboard-page").waitFor();
      assert.match(
        await page.getByTestId("top-products-chart").textContent(),
        / · \d+ itens/,
      );
    } finally {
      await context.close();
    }
  },
);
