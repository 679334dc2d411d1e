// Puts text on the system clipboard: the web clipboard first; where it refuses (the click's
// permission spent on slow reads), the older copy command the desktop window allows to scripts.

export const COPY_FAILED = "Não foi possível copiar para a área de transferência.";

function copyThroughSelection(text: string): boolean {
  const field = document.createElement("textarea");
  field.value = text;
  field.setAttribute("readonly", "");
  field.style.position = "fixed";
  field.style.opacity = "0";
  document.body.appendChild(field);
  try {
    field.select();
    return document.execCommand("copy");
  } catch {
    return false;
  } finally {
    field.remove();
  }
}

/** Resolves once copied; rejects with COPY_FAILED when neither way worked. */
export async function copyText(text: string): Promise<void> {
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return;
    }
  } catch {
    // falls through to the selection
  }
  if (!copyThroughSelection(text)) throw new Error(COPY_FAILED);
}
