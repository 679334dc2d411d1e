export const SPLASH_ID = "brand-splash";
export const SPLASH_WIDE_MIN_PX = 900;
export const SPLASH_NARROW_DELAY_MS = 550;
export const SPLASH_REMOVE_AFTER_MS = 360;

/**
 * Removes the start-up splash once the first frame is drawn: at once on wide windows (where it is
 * never visible), after a short moment on narrow ones; it fades out before it is deleted.
 */
export function dismissSplash(doc: Document = document, windowWidth: number = window.innerWidth): void {
  const splash = doc.getElementById(SPLASH_ID);
  if (!splash) return;
  const hide = () => {
    splash.classList.add("is-hiding");
    setTimeout(() => splash.remove(), SPLASH_REMOVE_AFTER_MS);
  };
  if (windowWidth >= SPLASH_WIDE_MIN_PX) hide();
  else setTimeout(hide, SPLASH_NARROW_DELAY_MS);
}
