// Puts text on the system clipboard: the web clipboard first; where it refuses or does not answer
// (the click's permission spent on slow reads, a window without focus), the older copy command
// the desktop window allows to scripts.

export const COPY_FAILED = "Não foi possível copiar para a área de transferência.";
export const CLIPBOARD_ANSWER_MS = 3000;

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

/** True once the web clipboard took the text within `limitMs`. */
async function copyThroughClipboard(text: string, limitMs: number): Promise<boolean> {
  if (!navigator.clipboard?.writeText) return false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<boolean>((resolve) => {
    timer = setTimeout(() => resolve(false), limitMs);
  });
  const written = navigator.clipboard.writeText(text).then(
    () => true,
    () => false,
  );
  try {
    return await Promise.race([written, late]);
  } finally {
    clearTimeout(timer);
  }
}

/** Resolves once copied; rejects with COPY_FAILED when neither way worked. */
export async function copyText(text: string, limitMs = CLIPBOARD_ANSWER_MS): Promise<void> {
  if (await copyThroughClipboard(text, limitMs)) return;
  if (!copyThroughSelection(text)) throw new Error(COPY_FAILED);
}
