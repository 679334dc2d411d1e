/** The printing tab of the restaurant page. */
export function PrintingSettings() {
  return null;
}
