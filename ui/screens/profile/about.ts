import {
  clearProfileLogo,
  updateProfileAbout,
  updateProfileLogo,
  updateProfileSlug,
} from "../../api/profile";
import { checkSlugAvailability } from "../../api/slugs";
import type { PendingImage, RestaurantProfile } from "../../api/types";
import { normalizeSlug } from "../../session/slug";
import { statusFromAvailability, type SlugStatus } from "../../session/useSlugCheck";

export const ABOUT_SAVE_FAILED = "Falha ao salvar as informações da loja.";
export const FALLBACK_SLUG = "minha-loja";

export interface AboutForm {
  tradeName: string;
  about: string;
  slug: string;
  newLogo: PendingImage | null;
  clearLogo: boolean;
}

/** The saved slug, else one made from the name, else a placeholder one. */
export function initialSlug(profile: Pick<RestaurantProfile, "slug" | "trade_name">): string {
  return profile.slug?.trim() || normalizeSlug(profile.trade_name ?? "") || FALLBACK_SLUG;
}

export function aboutFormFromProfile(profile: RestaurantProfile): AboutForm {
  return {
    tradeName: profile.trade_name ?? "",
    about: profile.about ?? "",
    slug: initialSlug(profile),
    newLogo: null,
    clearLogo: false,
  };
}

export type AboutSaveResult = { saved: RestaurantProfile } | { slugStatus: SlugStatus };

/** About first, then the logo, then the slug when it changed; the last answer is the saved profile. */
export async function saveAbout(restaurantId: string, form: AboutForm): Promise<AboutSaveResult> {
  const slug = normalizeSlug(form.slug);
  const availability = await checkSlugAvailability(slug, restaurantId);
  if (!availability.available) return { slugStatus: statusFromAvailability(availability) };

  let saved = await updateProfileAbout(restaurantId, {
    trade_name: form.tradeName.trim(),
    about: form.about,
  });
  if (form.newLogo) saved = await updateProfileLogo(restaurantId, form.newLogo);
  else if (form.clearLogo) saved = await clearProfileLogo(restaurantId);
  if (slug !== saved.slug) saved = await updateProfileSlug(restaurantId, slug);
  return { saved };
}

/** Conflicts on the slug show as "taken" at the slug field rather than as a loose error. */
export function isSlugConflict(error: unknown): boolean {
  const text = error instanceof Error ? error.message.toLowerCase() : "";
  return text.includes("já está em uso") || text.includes("conflict");
}
