import { buildSettings } from "../config/buildSettings";

// Store link (slug) rules shared by registration and the restaurant profile.

export const SLUG_PATTERN = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;
export const SLUG_MIN_LENGTH = 3;
export const SLUG_MAX_LENGTH = 80;
export const SLUG_TOO_SHORT = "Slug deve ter ao menos 3 caracteres";
export const SLUG_BAD_CHARACTERS = "Use apenas letras minúsculas, números e hífens";

const ACCENTS: Record<string, string> = {
  á: "a",
  à: "a",
  â: "a",
  ã: "a",
  ä: "a",
  é: "e",
  è: "e",
  ê: "e",
  ë: "e",
  í: "i",
  ì: "i",
  î: "i",
  ï: "i",
  ó: "o",
  ò: "o",
  ô: "o",
  õ: "o",
  ö: "o",
  ú: "u",
  ù: "u",
  û: "u",
  ü: "u",
  ç: "c",
  ñ: "n",
};
const SEPARATORS = new Set([" ", "-", "_", "."]);

/** The slug as typed: separators collapse to single hyphens, a trailing hyphen may remain. */
export function slugify(text: string): string {
  let out = "";
  for (const raw of text.toLowerCase()) {
    const ch = ACCENTS[raw] ?? raw;
    if ((ch >= "a" && ch <= "z") || (ch >= "0" && ch <= "9")) out += ch;
    else if (SEPARATORS.has(ch) && out !== "" && !out.endsWith("-")) out += "-";
  }
  return out.replace(/^-+/, "");
}

export function normalizeSlug(text: string): string {
  return slugify(text).replace(/-+$/, "");
}

function isLoopbackHost(hostname: string): boolean {
  const host = hostname.toLowerCase().replace(/^\[(.*)\]$/, "$1");
  return host === "localhost" || host.endsWith(".localhost") || host === "127.0.0.1" || host === "::1";
}

/** Origin of the storefront: https unless it runs on this machine. Empty when unusable. */
export function storefrontOrigin(base: string): string {
  let text = base.trim().replace(/\/+$/, "");
  if (text === "") return "";
  if (!/^[a-z][a-z0-9+.-]*:\/\//i.test(text)) text = `https://${text}`;
  try {
    const url = new URL(text);
    const scheme = isLoopbackHost(url.hostname) ? "http:" : "https:";
    return `${scheme}//${url.host}`;
  } catch {
    return "";
  }
}

export function storeLink(slug: string, base: string = buildSettings.storefrontBaseUrl): string {
  const normalized = normalizeSlug(slug);
  if (normalized === "") return "";
  const origin = storefrontOrigin(base);
  return origin === "" ? "" : `${origin}/${normalized}`;
}

/** Local rule of a finished slug, or null when it passes. */
export function slugRuleMessage(slug: string): string | null {
  if (slug.length < SLUG_MIN_LENGTH) return SLUG_TOO_SHORT;
  if (slug.length > SLUG_MAX_LENGTH || !SLUG_PATTERN.test(slug)) return SLUG_BAD_CHARACTERS;
  return null;
}
