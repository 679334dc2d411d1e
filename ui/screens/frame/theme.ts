import { THEME_KEY, writeGlobal } from "../../session/storage";

export type Theme = "light";

/** The panel is always light: stored, set on the root element, without transitions flashing. */
export function applyLightTheme(root: HTMLElement = document.documentElement): void {
  writeGlobal(THEME_KEY, "light");
  const freeze = document.createElement("style");
  freeze.textContent = "*,*::before,*::after{transition:none!important}";
  document.head.appendChild(freeze);
  root.classList.remove("dark");
  root.classList.add("light");
  root.style.colorScheme = "light";
  // Reading a computed style applies the class change before transitions come back.
  void window.getComputedStyle(root).opacity;
  freeze.remove();
}

/** Any choice ends up light. */
export function setTheme(_theme?: string): void {
  applyLightTheme();
}
