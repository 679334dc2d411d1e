import { useState } from "react";
import { Check, Copy } from "lucide-react";
import { discardUploads } from "../../api/media";
import type { PendingImage } from "../../api/types";
import { Button } from "../../components/Button";
import { Field, Input, Textarea } from "../../components/Input";
import { normalizeSlug, slugify, slugRuleMessage, storeLink } from "../../session/slug";
import { slugStatusMessage, useSlugCheck } from "../../session/useSlugCheck";
import { ABOUT_SAVE_FAILED, aboutFormFromProfile, isSlugConflict, saveAbout, type AboutForm } from "./about";
import { LogoField } from "./LogoField";
import { errorMessage } from "../../components/errorMessage";
import { SectionCard } from "./SectionCard";
import { useSaveNotice } from "./useSaveNotice";
import type { SectionProps } from "./sectionProps";

const discard = (restaurantId: string, image: PendingImage | null) => {
  if (image)
    discardUploads(restaurantId, [image.storage_key]).catch((error: unknown) => console.error(error));
};

export function AboutSection({ restaurantId, profile, onSaved }: SectionProps) {
  const [form, setForm] = useState<AboutForm | null>(null);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const saved = useSaveNotice(ABOUT_SAVE_FAILED);
  const editing = form !== null;
  const shown = form ?? aboutFormFromProfile(profile);
  const locked = !editing || saving;
  const slugCheck = useSlugCheck(editing ? shown.slug : "", {
    restaurantId,
    currentSlug: profile.slug || null,
  });
  const set = (patch: Partial<AboutForm>) =>
    setForm((current) => (current ? { ...current, ...patch } : current));

  const start = (edit: boolean) => {
    if (form) discard(restaurantId, form.newLogo);
    setForm(edit ? aboutFormFromProfile(profile) : null);
    setSaveError(null);
    saved.clear();
  };
  const typeName = (tradeName: string) =>
    set(profile.slug ? { tradeName } : { tradeName, slug: normalizeSlug(tradeName) });
  const uploaded = (image: PendingImage) => {
    discard(restaurantId, form?.newLogo ?? null);
    set({ newLogo: image, clearLogo: false });
  };
  const cleared = () => {
    discard(restaurantId, form?.newLogo ?? null);
    set({ newLogo: null, clearLogo: true });
  };

  const save = async () => {
    if (form === null || slugCheck.state === "taken") return;
    setSaving(true);
    setSaveError(null);
    saved.clear();
    try {
      const result = await saveAbout(restaurantId, form);
      if ("slugStatus" in result) slugCheck.override(normalizeSlug(form.slug), result.slugStatus);
      else {
        onSaved(result.saved);
        setForm(null);
        saved.saved();
      }
    } catch (error) {
      if (isSlugConflict(error))
        slugCheck.override(normalizeSlug(form.slug), { state: "taken", message: null });
      else setSaveError(errorMessage(error, ABOUT_SAVE_FAILED));
    } finally {
      setSaving(false);
    }
  };

  const ruleMessage = editing ? slugRuleMessage(normalizeSlug(shown.slug)) : null;
  const slugMessage = ruleMessage ?? slugStatusMessage(slugCheck) ?? saveError;
  const logoUrl = shown.newLogo?.url ?? (shown.clearLogo ? null : profile.logo_url);
  const blocked =
    ["checking", "taken", "invalid"].includes(slugCheck.state) ||
    ruleMessage !== null ||
    shown.tradeName.trim() === "";

  return (
    <SectionCard
      title="Sobre"
      editing={editing}
      saving={saving}
      saveDisabled={blocked}
      notice={saved.notice}
      onEdit={() => start(true)}
      onCancel={() => start(false)}
      onSave={() => void save()}
    >
      <LogoField
        restaurantId={restaurantId}
        url={logoUrl}
        disabled={locked}
        onUploaded={uploaded}
        onCleared={cleared}
      />
      <Field id="about-name" label="Nome do estabelecimento">
        <Input
          id="about-name"
          required
          placeholder="Entre com o nome do seu estabelecimento"
          value={shown.tradeName}
          disabled={locked}
          onChange={(event) => typeName(event.target.value)}
        />
      </Field>
      <Field id="about-description" label="Descrição">
        <Textarea
          id="about-description"
          placeholder="Conte um pouquinho sobre o seu estabelecimento..."
          value={shown.about}
          disabled={locked}
          onChange={(event) => set({ about: event.target.value })}
        />
      </Field>
      <div className="flex flex-col gap-1.5">
        <Field id="about-slug" label="Link da loja (slug)">
          <Input
            id="about-slug"
            placeholder="ex.: kuvari-bom"
            maxLength={80}
            value={shown.slug}
            disabled={locked}
            onChange={(event) => set({ slug: slugify(event.target.value) })}
            onBlur={(event) => set({ slug: normalizeSlug(event.target.value) })}
          />
        </Field>
        <p
          data-testid="about-slug-message"
          className={
            slugCheck.state === "available" && !ruleMessage
              ? "text-xs text-emerald-700"
              : "text-xs text-red-600"
          }
        >
          {slugMessage}
        </p>
      </div>
      <StoreLinkPreview slug={normalizeSlug(shown.slug)} />
    </SectionCard>
  );
}

function StoreLinkPreview({ slug }: { slug: string }) {
  const [copied, setCopied] = useState(false);
  const link = slug ? storeLink(slug) : "";
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(link);
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch (error) {
      console.error("Falha ao copiar o link", error);
    }
  };
  return (
    <div className="flex flex-col gap-1 rounded-md border border-slate-200 bg-slate-50 p-3">
      <p className="text-sm font-medium text-slate-900">Link público da loja</p>
      <p className="text-xs text-slate-600">
        Compartilhe este endereço com seus clientes ou abra para conferir a página.
      </p>
      {link ? (
        <div className="flex items-center gap-2">
          <div className="min-w-0 flex-1">
            <p className="text-xs text-slate-500">{copied ? "Link copiado" : "URL da loja"}</p>
            <a
              href={link}
              target="_blank"
              rel="noopener noreferrer"
              className="block truncate text-sm text-brand-ink"
              data-testid="store-link"
            >
              {link}
            </a>
          </div>
          <Button variant="outline" size="icon-sm" aria-label="Copiar link" onClick={() => void copy()}>
            {copied ? <Check /> : <Copy />}
          </Button>
        </div>
      ) : (
        <p className="text-xs text-slate-500">Defina um slug para montar o link da loja.</p>
      )}
    </div>
  );
}
