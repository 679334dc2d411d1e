import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { Link, useNavigate } from "react-router";
import { useForm, useWatch } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { z } from "zod";
import type { AuthError } from "@supabase/auth-js";
import { Copy, ExternalLink } from "lucide-react";
import { checkSlugAvailability } from "../../api/restaurants";
import { completeRegistration } from "../../api/registration";
import { lookupPostalCode } from "../../api/postalCode";
import { buildSettings } from "../../config/buildSettings";
import { Button } from "../../components/button";
import { Field, Input, Label } from "../../components/input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/select";
import { Spinner } from "../../components/spinner";
import { useDocumentTitle } from "../../components/document-title";
import { AuthPageLayout, FormError, FormNotice } from "../AuthPageLayout";
import { hostedAuthClient } from "../hostedAuthClient";
import { maskCep, maskDocument, maskWhatsapp, onlyDigits } from "../masks";
import {
  INVALID_EMAIL,
  PASSWORD_TOO_SHORT,
  RATE_LIMITED,
  errorText,
  mentionsUnconfirmed,
  translateCodeError,
  translateSignUpError,
} from "../messages";
import { signOutAndWipe } from "../signOut";
import {
  SLUG_BAD_CHARACTERS,
  SLUG_MAX_LENGTH,
  SLUG_PATTERN,
  SLUG_TOO_SHORT,
  normalizeSlug,
  slugify,
  storeLink,
  storefrontOrigin,
} from "../slug";
import { writeUserValue } from "../storage";
import {
  slugStatusMessage,
  statusFromAvailability,
  statusFromCheckError,
  useSlugCheck,
} from "../useSlugCheck";

export type RegisterStep = "start-register" | "confirm-email" | "store-address";

export const RESEND_COOLDOWN_S = 60;
export const FINISH_REDIRECT_MS = 1200;
export const COPY_NOTICE_MS = 2000;
export const ALREADY_REGISTERED = "Este e-mail já está cadastrado. Faça login para continuar.";
export const CODE_RULE = "Informe o código de 6 a 8 dígitos enviado no e-mail.";

export const startSchema = z.object({
  email: z.string().trim().pipe(z.email(INVALID_EMAIL)),
  password: z.string().min(6, PASSWORD_TOO_SHORT),
  name: z.string().trim().min(1, "Informe o nome da sua loja"),
  slug: z
    .string()
    .min(3, SLUG_TOO_SHORT)
    .max(SLUG_MAX_LENGTH, SLUG_BAD_CHARACTERS)
    .regex(SLUG_PATTERN, SLUG_BAD_CHARACTERS),
  document: z
    .string()
    .refine((v) => [11, 14].includes(onlyDigits(v).length), "Informe um CPF ou CNPJ valido"),
  whatsapp: z.string().refine((v) => [10, 11].includes(onlyDigits(v).length), "Informe um WhatsApp valido"),
});
export type StartValues = z.infer<typeof startSchema>;

export const addressSchema = z.object({
  cep: z.string().regex(/^\d{5}-\d{3}$/, "Informe um CEP válido"),
  state: z.string().trim().min(1, "Selecione o estado"),
  city: z.string().trim().min(1, "Informe a cidade"),
  neighborhood: z.string().trim().min(1, "Informe o bairro"),
  complement: z.string(),
  street: z.string().trim().min(1, "Informe o endereço"),
  number: z.string().trim().min(1, "Informe o número"),
});
export type AddressValues = z.infer<typeof addressSchema>;

export const STATES: { value: string; label: string }[] = [
  { value: "SP", label: "São Paulo" },
  { value: "RJ", label: "Rio de Janeiro" },
  { value: "MG", label: "Minas Gerais" },
];

/** The six to eight digits of a confirmation code, or the rule's message. */
export function codeRuleError(code: string): string | null {
  return /^\d{6,8}$/.test(code) ? null : CODE_RULE;
}

function mentionsAlreadyRegistered(message: string): boolean {
  const text = message.toLowerCase();
  return text.includes("already") || text.includes("registered");
}

export function RegisterPage() {
  useDocumentTitle("Cadastro");
  const [step, setStep] = useState<RegisterStep>("start-register");
  const [startData, setStartData] = useState<StartValues | null>(null);
  const [userId, setUserId] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [cooldown, setCooldown] = useState(0);

  const startForm = useForm<StartValues>({
    resolver: zodResolver(startSchema),
    defaultValues: { email: "", password: "", name: "", slug: "", document: "", whatsapp: "" },
  });

  const goTo = useCallback((next: RegisterStep) => {
    setStep(next);
    if (next === "confirm-email") setCooldown(RESEND_COOLDOWN_S);
  }, []);

  useEffect(() => {
    if (step !== "confirm-email") return undefined;
    const timer = setInterval(() => setCooldown((n) => (n > 0 ? n - 1 : 0)), 1000);
    return () => clearInterval(timer);
  }, [step]);

  const backToStart = (text: string | null = null) => {
    setMessage(text);
    setNotice(null);
    goTo("start-register");
  };

  return (
    <AuthPageLayout wide>
      {step === "start-register" && (
        <StartStep
          form={startForm}
          message={message}
          onMessage={setMessage}
          onDone={(values, next, id, text) => {
            setStartData(values);
            setUserId(id);
            setMessage(null);
            setNotice(text);
            goTo(next);
          }}
        />
      )}
      {step === "confirm-email" && startData && (
        <ConfirmStep
          email={startData.email}
          notice={notice}
          cooldown={cooldown}
          onCooldown={setCooldown}
          onBack={() => backToStart()}
          onConfirmed={(id) => {
            setUserId(id);
            setNotice(null);
            setMessage(null);
            goTo("store-address");
          }}
        />
      )}
      {step === "store-address" && (
        <AddressStep startData={startData} earlierUserId={userId} onBack={backToStart} />
      )}
    </AuthPageLayout>
  );
}

type StartForm = ReturnType<typeof useForm<StartValues>>;

function StartStep({
  form,
  message,
  onMessage,
  onDone,
}: {
  form: StartForm;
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
  const slugTyped = useRef(form.getValues("slug") !== "");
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

    const emptyIdentities =
      !error && Array.isArray(data.user?.identities) && data.user.identities.length === 0;
    if ((error && mentionsAlreadyRegistered(error.message)) || emptyIdentities) {
      const probe = await hostedAuthClient.signInWithPassword({ email, password: values.password });
      if (probe.data.session) {
        await signOutAndWipe();
        onMessage(ALREADY_REGISTERED);
      } else if (probe.error && mentionsUnconfirmed(probe.error.message)) {
        onDone(
          finished,
          "confirm-email",
          null,
          "Esta conta ainda não confirmou o e-mail. Digite o código enviado para continuar.",
        );
      } else {
        onMessage(ALREADY_REGISTERED);
      }
      return;
    }
    if (error) {
      onMessage(translateSignUpError(error.message));
      return;
    }
    const id = data.user?.id ?? data.session?.user?.id ?? "";
    if (!id) {
      onMessage("Nao foi possivel identificar o usuario autenticado para concluir o cadastro.");
      return;
    }
    const confirmed = Boolean(data.session?.user?.email_confirmed_at || data.user?.email_confirmed_at);
    if (confirmed && data.session) onDone(finished, "store-address", data.session.user.id, null);
    else onDone(finished, "confirm-email", id, null);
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
          onMessage(errorText(error, "Falha ao iniciar o cadastro.")),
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
        <Field id="register-email" label="E-mail" error={errors.email?.message}>
          <Input
            id="register-email"
            type="email"
            autoComplete="email"
            placeholder="Entre com um e-mail"
            aria-invalid={errors.email ? true : undefined}
            {...register("email")}
          />
        </Field>
        <Field id="register-password" label="Senha" error={errors.password?.message}>
          <Input
            id="register-password"
            type="password"
            autoComplete="new-password"
            placeholder="Crie uma senha"
            aria-invalid={errors.password ? true : undefined}
            {...register("password")}
          />
        </Field>
        <Field id="register-name" label="Nome da Minha Loja" error={errors.name?.message}>
          <Input
            id="register-name"
            placeholder="Entre com o nome da sua loja"
            aria-invalid={errors.name ? true : undefined}
            {...nameField}
            onChange={(event) => {
              void nameField.onChange(event);
              if (!slugTyped.current) setValue("slug", normalizeSlug(event.target.value.trim()));
            }}
          />
        </Field>
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="register-slug">Link da loja (slug)</Label>
          <Input
            id="register-slug"
            placeholder="ex.: kuvari-bom"
            autoComplete="off"
            aria-invalid={slugMessageTone === "text-red-600" ? true : undefined}
            {...slugField}
            onChange={(event) => {
              slugTyped.current = true;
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
        <Field id="register-document" label="CNPJ/CPF" error={errors.document?.message}>
          <Input
            id="register-document"
            inputMode="numeric"
            maxLength={18}
            placeholder="00.000.000/0000-00 ou 000.000.000-00"
            aria-invalid={errors.document ? true : undefined}
            {...documentField}
            onChange={(event) => {
              event.target.value = maskDocument(event.target.value);
              void documentField.onChange(event);
            }}
          />
        </Field>
        <Field id="register-whatsapp" label="WhatsApp" error={errors.whatsapp?.message}>
          <Input
            id="register-whatsapp"
            inputMode="tel"
            maxLength={15}
            placeholder="(99) 99999-9999"
            aria-invalid={errors.whatsapp ? true : undefined}
            {...whatsappField}
            onChange={(event) => {
              event.target.value = maskWhatsapp(event.target.value);
              void whatsappField.onChange(event);
            }}
          />
        </Field>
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
                className="inline-flex max-w-full items-center gap-1 truncate text-sm font-medium text-brand hover:underline"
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
        <Link to="/login" className="font-medium text-brand hover:underline">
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

function ConfirmStep({
  email,
  notice: initialNotice,
  cooldown,
  onCooldown,
  onBack,
  onConfirmed,
}: {
  email: string;
  notice: string | null;
  cooldown: number;
  onCooldown: (seconds: number) => void;
  onBack: () => void;
  onConfirmed: (userId: string) => void;
}) {
  const [code, setCode] = useState("");
  const [codeError, setCodeError] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(initialNotice);
  const [confirming, setConfirming] = useState(false);
  const [resending, setResending] = useState(false);

  const confirm = async (event: FormEvent) => {
    event.preventDefault();
    setMessage(null);
    const rule = codeRuleError(code);
    setCodeError(rule);
    if (rule) return;
    setConfirming(true);
    try {
      let lastError: AuthError | Error | null = null;
      for (const type of ["signup", "email"] as const) {
        try {
          const { data, error } = await hostedAuthClient.verifyOtp({ email, token: code, type });
          const id = data.session?.user?.id;
          if (!error && id) {
            onConfirmed(id);
            return;
          }
          lastError = error ?? lastError;
        } catch (caught) {
          lastError = caught instanceof Error ? caught : lastError;
        }
      }
      const codeName = lastError && "code" in lastError ? (lastError.code as string | undefined) : undefined;
      setMessage(translateCodeError(lastError?.message, codeName));
    } finally {
      setConfirming(false);
    }
  };

  const resend = async () => {
    if (cooldown > 0 || resending) return;
    setMessage(null);
    setNotice(null);
    setResending(true);
    try {
      const { error } = await hostedAuthClient.resend({ type: "signup", email });
      if (error) {
        setMessage(translateCodeError(error.message, error.code));
        return;
      }
      setNotice("Enviamos um novo código para o seu e-mail.");
      onCooldown(RESEND_COOLDOWN_S);
      setCode("");
    } catch (error) {
      setMessage(errorText(error, RATE_LIMITED));
    } finally {
      setResending(false);
    }
  };

  const resendLabel = resending
    ? "Reenviando..."
    : cooldown > 0
      ? `Reenviar código em ${cooldown}s`
      : "Reenviar código";
  return (
    <form onSubmit={(event) => void confirm(event)} noValidate className="flex flex-col gap-5">
      <div className="space-y-1">
        <h1 className="text-2xl font-semibold text-slate-900">Confirme seu e-mail</h1>
        <p className="text-sm text-slate-600">
          Enviamos um código para {email}. Confirme antes de cadastrar o endereço da loja.
        </p>
      </div>
      <FormNotice message={notice} />
      <Field id="register-code" label="Código de confirmação" error={codeError}>
        <Input
          id="register-code"
          inputMode="numeric"
          autoComplete="one-time-code"
          maxLength={8}
          placeholder="000000"
          value={code}
          aria-invalid={codeError ? true : undefined}
          onChange={(event) => setCode(onlyDigits(event.target.value).slice(0, 8))}
        />
      </Field>
      <FormError message={message} />
      <div className="flex flex-col gap-2 sm:flex-row">
        <Button type="submit" disabled={confirming} className="sm:flex-1">
          {confirming && <Spinner />}
          {confirming ? "Confirmando..." : "Confirmar e-mail"}
        </Button>
        <Button variant="outline" disabled={cooldown > 0 || resending} onClick={() => void resend()}>
          {resendLabel}
        </Button>
        <Button variant="ghost" onClick={onBack}>
          Voltar
        </Button>
      </div>
    </form>
  );
}

function AddressStep({
  startData,
  earlierUserId,
  onBack,
}: {
  startData: StartValues | null;
  earlierUserId: string | null;
  onBack: (message?: string | null) => void;
}) {
  const navigate = useNavigate();
  const [message, setMessage] = useState<string | null>(null);
  const [finished, setFinished] = useState(false);
  const [looking, setLooking] = useState(false);
  const [locked, setLocked] = useState(false);
  const lookup = useRef(0);
  const {
    register,
    handleSubmit,
    setValue,
    setFocus,
    control,
    formState: { errors, isSubmitting },
  } = useForm<AddressValues>({
    resolver: zodResolver(addressSchema),
    defaultValues: { cep: "", state: "", city: "", neighborhood: "", complement: "", street: "", number: "" },
  });
  const uf = useWatch({ control, name: "state" });

  useEffect(() => {
    if (!finished) return undefined;
    const timer = setTimeout(() => navigate("/dashboard"), FINISH_REDIRECT_MS);
    return () => clearTimeout(timer);
  }, [finished, navigate]);

  const onCepChange = async (raw: string) => {
    const masked = maskCep(raw);
    setValue("cep", masked);
    const digits = onlyDigits(masked);
    const request = ++lookup.current;
    if (digits.length < 8) {
      for (const field of ["state", "city", "neighborhood", "street"] as const) setValue(field, "");
      setLocked(false);
      setLooking(false);
      return;
    }
    setLooking(true);
    const answer = await lookupPostalCode(digits).catch(() => null);
    if (request !== lookup.current) return;
    setLooking(false);
    if (!answer) {
      setLocked(false);
      return;
    }
    const options = { shouldValidate: true };
    setValue("state", answer.uf, options);
    setValue("city", answer.city, options);
    setValue("neighborhood", answer.neighborhood ?? "", options);
    setValue("street", answer.address, options);
    setLocked(true);
    setFocus("number");
  };

  const onSubmit = handleSubmit(async (values) => {
    setMessage(null);
    if (!startData) {
      setMessage("Dados iniciais do cadastro nao encontrados. Volte e tente novamente.");
      return;
    }
    const { data } = await hostedAuthClient.getSession().catch(() => ({ data: { session: null } }));
    const session = data.session;
    if (!session?.access_token) {
      onBack("Sessão expirada. Confirme o e-mail novamente para finalizar o cadastro.");
      return;
    }
    if (!session.user?.email_confirmed_at) {
      onBack("Confirme seu e-mail antes de cadastrar o endereço da loja.");
      return;
    }
    const authUserId = session.user.id || earlierUserId || "";
    try {
      const done = await completeRegistration({
        authUserId,
        tradeName: startData.name,
        email: startData.email.trim().toLowerCase(),
        document: startData.document,
        whatsapp: startData.whatsapp,
        slug: normalizeSlug(startData.slug),
        address: {
          cep: values.cep,
          street: values.street,
          number: values.number,
          complement: values.complement,
          neighborhood: values.neighborhood,
          city: values.city,
          state: values.state,
        },
      });
      writeUserValue(authUserId, "restaurant_id", done.restaurant_id);
      writeUserValue(authUserId, "owner_id", done.owner_id);
      setFinished(true);
    } catch (error) {
      setMessage(errorText(error, "Falha ao finalizar o cadastro."));
    }
  });

  const numberField = register("number");
  const stateOptions =
    uf && !STATES.some((s) => s.value === uf) ? [...STATES, { value: uf, label: uf }] : STATES;
  const busy = isSubmitting || finished;
  return (
    <form onSubmit={(event) => void onSubmit(event)} noValidate className="flex flex-col gap-5">
      <h1 className="text-2xl font-semibold text-slate-900">Onde está a sua loja?</h1>
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id="register-cep" label="CEP" error={errors.cep?.message}>
          <div className="relative">
            <Input
              id="register-cep"
              inputMode="numeric"
              placeholder="00000-000"
              maxLength={9}
              aria-invalid={errors.cep ? true : undefined}
              {...register("cep")}
              onChange={(event) => void onCepChange(event.target.value)}
            />
            {looking && <Spinner className="absolute top-3 right-3 text-slate-500" label="Buscando CEP" />}
          </div>
        </Field>
        <Field id="register-state" label="UF" error={errors.state?.message}>
          <Select
            value={uf}
            onValueChange={(value) => setValue("state", value, { shouldValidate: true })}
            disabled={locked}
          >
            <SelectTrigger id="register-state" aria-invalid={errors.state ? true : undefined}>
              <SelectValue placeholder="Selecione o estado" />
            </SelectTrigger>
            <SelectContent>
              {stateOptions.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
        <Field id="register-city" label="Cidade" error={errors.city?.message}>
          <Input
            id="register-city"
            placeholder="Entre com a sua cidade"
            readOnly={locked}
            aria-invalid={errors.city ? true : undefined}
            {...register("city")}
          />
        </Field>
        <Field id="register-neighborhood" label="Bairro" error={errors.neighborhood?.message}>
          <Input
            id="register-neighborhood"
            placeholder="Entre com o seu bairro"
            aria-invalid={errors.neighborhood ? true : undefined}
            {...register("neighborhood")}
          />
        </Field>
        <Field id="register-complement" label="Complemento (opcional)">
          <Input id="register-complement" placeholder="Apto, bloco, referencia" {...register("complement")} />
        </Field>
        <Field id="register-street" label="Endereço" error={errors.street?.message}>
          <Input
            id="register-street"
            placeholder="Entre com a seu endereço"
            readOnly={locked}
            aria-invalid={errors.street ? true : undefined}
            {...register("street")}
          />
        </Field>
        <Field id="register-number" label="Número" error={errors.number?.message}>
          <Input
            id="register-number"
            inputMode="numeric"
            placeholder="000"
            aria-invalid={errors.number ? true : undefined}
            {...numberField}
            onChange={(event) => {
              event.target.value = onlyDigits(event.target.value);
              void numberField.onChange(event);
            }}
          />
        </Field>
      </div>
      <FormError message={message} />
      {finished && <FormNotice message="Cadastro finalizado!" />}
      <div className="flex flex-col gap-2 sm:flex-row">
        <Button type="submit" disabled={busy} className="sm:flex-1">
          {isSubmitting ? (
            <>
              <Spinner />
              Finalizando cadastro...
            </>
          ) : (
            "Finalizar cadastro do meu restaurante"
          )}
        </Button>
        <Button variant="outline" disabled={busy} onClick={() => onBack(null)}>
          Mudar e-mail ou nome da loja
        </Button>
      </div>
    </form>
  );
}
