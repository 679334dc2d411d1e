// First registration step: the account and the store's name, document, WhatsApp and link.

import { errorMessage } from "../../../components/errorMessage";
import { useEffect, useState, type RefObject } from "react";
import { Link } from "react-router";
import { useForm, useWatch } from "react-hook-form";
import { Copy, ExternalLink } from "lucide-react";
import { checkSlugAvailability } from "../../../api/restaurants";
import { buildSettings } from "../../../config/buildSettings";
import { Button } from "../../../components/Button";
import { Input, Label, TextField } from "../../../components/Input";
import { Spinner } from "../../../components/Spinner";
import { FormError } from "../../AuthPageLayout";
import { EmailField } from "../../EmailField";
import { hostedAuthClient } from "../../hostedAuthClient";
import { maskDocument, maskWhatsapp } from "../../masks";
import { signOutAndWipe } from "../../signOut";
import { normalizeSlug, slugify, storeLink, storefrontOrigin } from "../../slug";
import {
  slugStatusMessage,
  statusFromAvailability,
  statusFromCheckError,
  useSlugCheck,
} from "../../useSlugCheck";
import { COPY_NOTICE_MS, type RegisterStep, type StartValues } from "./schemas";
import { decideProbe, decideSignUp } from "./signUpDecision";

export type StartForm = ReturnType<typeof useForm<StartValues>>;

export function StartStep({
  form,
  slugTypedRef,
  message,
  onMessage,
  onDone,
}: {
  form: StartForm;
  /** Whether the slug field was typed in; kept by the page so that it outlives this step. */
  slugTypedRef: RefObject<boolean>;
  message: string | null;
  onMessage: (text: string | null) => void;
  onDone: (values: StartValues, next: RegisterStep, userId: string | null, notice: string | null) => void;
}) {
  const {
    register,
    handleSubmit,
    setValue,
    control,
    formState: { errors, isSubmitting },
  } = form;
  const slug = useWatch({ control, name: "slug" });
  const slugCheck = useSlugCheck(slug);
  const link = storeLink(slug);
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), COPY_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const nameField = register("name");
  const slugField = register("slug");
  const documentField = register("document");
  const whatsappField = register("whatsapp");

  const blocked = ["checking", "taken", "invalid"].includes(slugCheck.state);

  const onSubmit = handleSubmit(async (values) => {
    onMessage(null);
    if (slugCheck.state === "taken" || slugCheck.state === "invalid") return;
    const normalized = normalizeSlug(values.slug);
    try {
      const answer = await checkSlugAvailability(normalized);
      if (!answer.available) {
        slugCheck.override(normalized, statusFromAvailability(answer));
        return;
      }
    } catch (error) {
      const status = statusFromCheckError(error);
      onMessage(status.message);
      return;
    }

    const email = values.email.trim().toLowerCase();
    const { data, error } = await hostedAuthClient.signUp({
      email,
      password: values.password,
      options: {
        data: { name: values.name, document: values.document, whatsapp: values.whatsapp, slug: normalized },
      },
    });
    const finished: StartValues = { ...values, email, slug: normalized };

    const decision = decideSignUp({ data, error });
    if (decision.kind === "probe-existing") {
      const probe = decideProbe(
        await hostedAuthClient.signInWithPassword({ email, password: values.password }),
      );
      if (probe.kind === "unconfirmed") return onDone(finished, "confirm-email", null, probe.notice);
      if (probe.signedIn) await signOutAndWipe();
      return onMessage(probe.message);
    }
    if (decision.kind === "failed") return onMessage(decision.message);
    onDone(finished, decision.kind, decision.userId, null);
  });

  const slugMessage = errors.slug?.message ?? slugStatusMessage(slugCheck);
  const slugMessageTone =
    errors.slug || slugCheck.state === "invalid" || slugCheck.state === "taken"
      ? "text-red-600"
      : slugCheck.state === "available"
        ? "text-emerald-700"
        : "text-slate-500";
  const privacyOrigin = storefrontOrigin(buildSettings.storefrontBaseUrl);

  return (
    <form
      onSubmit={(event) =>
        void onSubmit(event).catch((error: unknown) =>
          onMessage(errorMessage(error, "Falha ao iniciar o cadastro.")),
        )
      }
      noValidate
      className="flex flex-col gap-5"
    >
      <div className="space-y-1">
        <h1 className="text-2xl font-semibold text-slate-900">O cadastro do seu restaurante começa aqui!</h1>
        <p className="text-sm text-slate-600">Para comecar o cadastro informe os dados abaixo.</p>
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <EmailField id="register-email" error={errors.email?.message} {...register("email")} />
        <TextField
          id="register-password"
          label="Senha"
          error={errors.password?.message}
          type="password"
          autoComplete="new-password"
          placeholder="Crie uma senha"
          {...register("password")}
        />
        <TextField
          id="register-name"
          label="Nome da Minha Loja"
          error={errors.name?.message}
          placeholder="Entre com o nome da sua loja"
          {...nameField}
          onChange={(event) => {
            void nameField.onChange(event);
            if (!slugTypedRef.current) setValue("slug", normalizeSlug(event.target.value.trim()));
          }}
        />
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="register-slug">Link da loja (slug)</Label>
          <Input
            id="register-slug"
            placeholder="ex.: kuvari-bom"
            autoComplete="off"
            aria-invalid={slugMessageTone === "text-red-600" ? true : undefined}
            {...slugField}
            onChange={(event) => {
              slugTypedRef.current = true;
              setValue("slug", slugify(event.target.value), { shouldValidate: form.formState.isSubmitted });
            }}
            onBlur={(event) => {
              setValue("slug", normalizeSlug(event.target.value), {
                shouldValidate: form.formState.isSubmitted,
              });
              void slugField.onBlur(event);
            }}
          />
          {slugMessage && (
            <p data-testid="slug-status" className={`text-xs ${slugMessageTone}`}>
              {slugMessage}
            </p>
          )}
        </div>
        <TextField
          id="register-document"
          label="CNPJ/CPF"
          error={errors.document?.message}
          inputMode="numeric"
          maxLength={18}
          placeholder="00.000.000/0000-00 ou 000.000.000-00"
          {...documentField}
          onChange={(event) => {
            event.target.value = maskDocument(event.target.value);
            void documentField.onChange(event);
          }}
        />
        <TextField
          id="register-whatsapp"
          label="WhatsApp"
          error={errors.whatsapp?.message}
          inputMode="tel"
          maxLength={15}
          placeholder="(99) 99999-9999"
          {...whatsappField}
          onChange={(event) => {
            event.target.value = maskWhatsapp(event.target.value);
            void whatsappField.onChange(event);
          }}
        />
      </div>

      <section
        className="rounded-lg border border-slate-200 bg-slate-50 p-4"
        aria-label="Link público da loja"
      >
        <p className="text-sm font-medium text-slate-900">Link público da loja</p>
        <p className="text-xs text-slate-600">
          Este será o endereço que seus clientes usarão para abrir o cardápio.
        </p>
        {link ? (
          <div className="mt-3 flex items-center gap-2">
            <div className="min-w-0 flex-1">
              <a
                href={link}
                target="_blank"
                rel="noopener noreferrer"
                data-testid="store-link"
                className="inline-flex max-w-full items-center gap-1 truncate text-sm font-medium text-brand-ink hover:underline"
              >
                <span className="truncate">{link}</span>
                <ExternalLink className="size-3.5 shrink-0" aria-hidden />
              </a>
              <p className="text-[11px] text-slate-500">URL da loja</p>
            </div>
            <Button
              variant="outline"
              size="sm"
              onClick={() => {
                void navigator.clipboard
                  ?.writeText(link)
                  .then(() => setCopied(true))
                  .catch(() => undefined);
              }}
            >
              <Copy aria-hidden />
              {copied ? "Link copiado" : "Copiar"}
            </Button>
          </div>
        ) : (
          <p className="mt-3 text-sm text-slate-500">Defina um slug para montar o link da loja.</p>
        )}
      </section>

      <FormError message={message} />
      <Button type="submit" disabled={isSubmitting || blocked} className="w-full">
        {isSubmitting && <Spinner />}
        Iniciar cadastro
      </Button>
      <p className="text-center text-sm text-slate-600">
        Ja tem uma conta?{" "}
        <Link to="/login" className="font-medium text-brand-ink hover:underline">
          Entrar
        </Link>
      </p>
      <p className="text-center text-xs text-slate-500">
        Ao continuar o cadastro, você concorda em receber comunicaçõe do Kuvari. Veja nossa{" "}
        <a
          href={privacyOrigin ? `${privacyOrigin}/privacidade` : "#"}
          target="_blank"
          rel="noopener noreferrer"
          className="underline hover:text-slate-700"
        >
          Declaração de Privacidade
        </a>
        .
      </p>
    </form>
  );
}
