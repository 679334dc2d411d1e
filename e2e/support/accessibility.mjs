// axe over the screen as it stands, at the page's width and at 600 px: no serious or critical
// violation. It runs in the page a suite already has open, so checking a screen costs no new start.
import assert from "node:assert/strict";
import { AxeBuilder } from "@axe-core/playwright";

const BLOCKING = new Set(["serious", "critical"]);

/** Resolves once no animation or transition runs, so colours are read at their end values. */
async function settled(page) {
  await page.waitForFunction(() =>
    document.getAnimations().every((animation) => animation.playState !== "running"),
  );
}

function describeViolation(width, violation) {
  const nodes = violation.nodes
    .slice(0, 6)
    .map((node) => `    ${node.target.join(" ")}: ${node.failureSummary?.replace(/\s+/g, " ")}`);
  return [`  ${width} px ${violation.id} (${violation.impact}): ${violation.help}`, ...nodes].join("\n");
}

/** The serious and critical violations on the page at each width, as readable lines. */
export async function accessibilityFindings(page, widths = [1280, 600]) {
  const original = page.viewportSize();
  const found = [];
  try {
    for (const width of widths) {
      await page.setViewportSize({ width, height: original.height });
      await settled(page);
      const { violations } = await new AxeBuilder({ page }).analyze();
      for (const violation of violations) {
        if (BLOCKING.has(violation.impact)) found.push(describeViolation(width, violation));
      }
    }
  } finally {
    await page.setViewportSize(original);
  }
  return found;
}

export async function assertAccessible(page, screen, widths) {
  const found = await accessibilityFindings(page, widths);
  assert.equal(found.length, 0, `${screen}: serious or critical accessibility violations\n${found.join("\n")}`);
}
