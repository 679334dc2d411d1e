// The printer's own status as the board lives it, for the kitchen printer of a printer board (any
// transport): out of paper, an order stays pending and marked not printed while the board's notice
// says why; with new paper the next order prints and moves on.
import assert from "node:assert/strict";
import { printMarks, waitFor } from "./desktop-board.mjs";
import { expectedTicketBytes } from "./kitchen-ticket.mjs";
import { placeOrder } from "./storefront-orders.mjs";

export const NO_PAPER_NOTICE = "Impressora sem papel — comandas não serão impressas.";

export const statusOf = async (board, id) => (await board.orders()).find((o) => o.id === id);
const pageText = (board) => board.app.client.executeScript("return document.body.innerText", []);
// The readiness check runs every 15 s; the window becoming visible runs one now.
const checkReadiness = (board) =>
  board.app.client.executeScript("document.dispatchEvent(new Event('visibilitychange'))", []);
const clickButton = (board, label) =>
  board.app.client.executeScript(
    `const b = [...document.querySelectorAll('[role=alertdialog] button, [role=dialog] button')]
       .find((button) => button.textContent.trim() === arguments[0]);
     b?.click();
     return !!b;`,
    [label],
  );

/** A new order is accepted once its ticket, exactly as encoded, reached the paper. */
export async function printsAndMovesOn(board, customer) {
  const { printer } = board;
  const before = printer.bytes().length;
  const placed = await placeOrder(board.platform.url, board.storefront, { customer });
  const listed = await statusOf(board, placed.id);
  await waitFor(async () => (await statusOf(board, placed.id)).status === "preparing", "the acceptance", 30_000);
  const expected = await expectedTicketBytes(listed, 80);
  await waitFor(() => printer.bytes().length >= before + expected.length, "the ticket");
  assert.deepEqual(printer.bytes().slice(before), expected);
  assert.deepEqual(await printMarks(board.app.client, placed.id), [true]);
}

/** Runs the whole story; returns the order placed while the paper was out (still pending). */
export async function outOfPaperThenNewPaper(board, customer) {
  const { printer, app } = board;
  printer.setStatus("paper-end");
  await checkReadiness(board);
  await waitFor(async () => (await pageText(board)).includes(NO_PAPER_NOTICE), "the no-paper notice", 20_000);

  const before = printer.bytes().length;
  const placed = await placeOrder(board.platform.url, board.storefront, { customer: `${customer} Sem Papel` });
  await waitFor(
    async () => (await pageText(board)).includes("Impressora sem papel. Troque a bobina e tente de novo."),
    "the print failure",
    30_000,
  );
  assert.equal((await statusOf(board, placed.id)).status, "pending");
  assert.deepEqual(await printMarks(app.client, placed.id), [false]);
  assert.equal(printer.bytes().length, before, "nothing reached the paper");
  const marker = await app.client.executeScript(
    'return !!document.querySelector(`[data-testid="order-row-${arguments[0]}"] [aria-label="Comanda não impressa"]`)',
    [placed.id],
  );
  assert.equal(marker, true);

  // New paper; the operator closes the failed print.
  printer.setStatus("ok");
  await waitFor(() => clickButton(board, "Entendi"), "the alert's button");
  await waitFor(() => clickButton(board, "Fechar"), "the dialog's close button");
  await checkReadiness(board);
  await waitFor(async () => !(await pageText(board)).includes(NO_PAPER_NOTICE), "the notice to go", 20_000);
  await printsAndMovesOn(board, `${customer} Com Papel`);
  assert.equal((await statusOf(board, placed.id)).status, "pending");
  return placed;
}
