import { useEffect, useMemo, useState } from "react";
import { checkSlugAvailability } from "../api/restaurants";
import type { SlugAvailability } from "../api/types";
import { normalizeSlug, slugify, slugRuleMessage } from "./slug";

export type SlugCheckState = "idle" | "checking" | "available" | "taken" | "invalid";

export interface SlugStatus {
  state: SlugCheckState;
  message: string | null;
}

export const SLUG_CHECK_DELAY_MS = 400;
export const SLUG_CHECK_FAILED = "Falha ao verificar disponibilidade do link.";

/** Status after the backend answered about a slug. */
export function statusFromAvailability(answer: Partial<SlugAvailability> | null | undefined): SlugStatus {
  if (answer?.available === true) return { state: "available", message: null };
  if (answer?.reason === "taken") return { state: "taken", message: null };
  const text = typeof answer?.message === "string" ? answer.message : "";
  if (text.includes("reserved"))
    return { state: "invalid", message: "Este link é reservado. Escolha outro." };
  return { state: "invalid", message: text !== "" ? text : "Slug inválido." };
}

export function statusFromCheckError(error: unknown): SlugStatus {
  const text = error instanceof Error ? error.message : "";
  return { state: "invalid", message: text !== "" ? text : SLUG_CHECK_FAILED };
}

/** What the slug field shows under itself for a status. */
export function slugStatusMessage(status: SlugStatus): string | null {
  switch (status.state) {
    case "checking":
      return "Verificando disponibilidade...";
    case "available":
      return "Link disponível.";
    case "taken":
      return "Este link já está em uso. Escolha outro.";
    case "invalid":
      return status.message ?? "Slug inválido.";
    default:
      return null;
  }
}

/** Local part of the check; null slug means the backend must be asked about `slug`. */
export function localSlugStatus(
  slug: string,
  currentSlug?: string | null,
): { status: SlugStatus; ask: string | null } {
  const typed = slugify(slug);
  if (typed === "" || typed.endsWith("-")) return { status: { state: "idle", message: null }, ask: null };
  const normalized = normalizeSlug(slug);
  if (normalized === "") return { status: { state: "idle", message: null }, ask: null };
  if (currentSlug && normalized === currentSlug)
    return { status: { state: "available", message: null }, ask: null };
  const rule = slugRuleMessage(normalized);
  if (rule) return { status: { state: "invalid", message: rule }, ask: null };
  return { status: { state: "checking", message: null }, ask: normalized };
}

interface RemoteStatus extends SlugStatus {
  slug: string;
}

/**
 * Availability of a slug as the operator types: local rules at once, the backend 400 ms after the
 * last change. Only the newest slug's answer counts.
 */
export function useSlugCheck(
  slug: string,
  options: { restaurantId?: string | null; currentSlug?: string | null } = {},
): SlugStatus & { override: (slug: string, status: SlugStatus) => void } {
  const { restaurantId, currentSlug } = options;
  const local = useMemo(() => localSlugStatus(slug, currentSlug), [slug, currentSlug]);
  const [remote, setRemote] = useState<RemoteStatus | null>(null);

  const ask = local.ask;
  useEffect(() => {
    if (ask === null) return undefined;
    let current = true;
    const timer = setTimeout(() => {
      checkSlugAvailability(ask, restaurantId ?? undefined).then(
        (answer) => {
          if (current) setRemote({ slug: ask, ...statusFromAvailability(answer) });
        },
        (error: unknown) => {
          if (current) setRemote({ slug: ask, ...statusFromCheckError(error) });
        },
      );
    }, SLUG_CHECK_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [ask, restaurantId]);

  const status: SlugStatus =
    ask !== null && remote !== null && remote.slug === ask
      ? { state: remote.state, message: remote.message }
      : local.status;
  const override = useMemo(
    () => (forSlug: string, next: SlugStatus) => setRemote({ slug: forSlug, ...next }),
    [],
  );
  return { ...status, override };
}
