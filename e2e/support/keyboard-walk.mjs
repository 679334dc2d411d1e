// Walks a screen with the Tab key alone, as someone without a mouse would: which of the visible
// controls inside `root` (a Playwright locator) the focus never reaches, and which show no focus
// (neither an outline nor a ring) when it does.
const CONTROLS =
  'button, a[href], input, select, textarea, [role="switch"], [role="tab"], [role="combobox"], [tabindex]';

export async function tabThrough(page, root, maxSteps = 120) {
  const names = await root.evaluate((element, selector) => {
    const usable = [element, ...element.querySelectorAll(selector)].filter((e) => {
      if (!e.matches(selector)) return false;
      const box = e.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && !e.disabled && e.getAttribute("tabindex") !== "-1" &&
        getComputedStyle(e).visibility !== "hidden";
    });
    usable.forEach((e, i) => e.setAttribute("data-keyboard-walk", String(i)));
    return usable.map((e) => (e.getAttribute("aria-label") || e.textContent || e.tagName).trim().slice(0, 40));
  }, CONTROLS);
  const reached = new Set();
  const withoutFocus = new Set();
  for (let step = 0; step < maxSteps && reached.size < names.length; step++) {
    await page.keyboard.press("Tab");
    const focused = await page.evaluate(() => {
      const e = document.activeElement;
      const index = e?.getAttribute("data-keyboard-walk");
      if (index == null) return null;
      const style = getComputedStyle(e);
      const outline = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0;
      const ring = Boolean(style.boxShadow) && style.boxShadow !== "none";
      return { index: Number(index), shown: outline || ring };
    });
    if (!focused) continue;
    reached.add(focused.index);
    if (!focused.shown) withoutFocus.add(names[focused.index]);
  }
  return {
    controls: names.length,
    missed: names.filter((_, i) => !reached.has(i)),
    withoutFocus: [...withoutFocus],
  };
}
