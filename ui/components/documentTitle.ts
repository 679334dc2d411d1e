import { useEffect } from "react";

export const DEFAULT_TITLE = "Kuvari Adm";
export const TITLE_TEMPLATE = "Kuvari Adm | %s";

export function formatTitle(title?: string | null): string {
  const text = title?.trim();
  return text ? TITLE_TEMPLATE.replace("%s", text) : DEFAULT_TITLE;
}

/** Sets the window title while the page is shown and restores the default afterwards. */
export function useDocumentTitle(title?: string | null): void {
  useEffect(() => {
    document.title = formatTitle(title);
    return () => {
      document.title = DEFAULT_TITLE;
    };
  }, [title]);
}
