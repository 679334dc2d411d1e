import { errorMessage } from "../../components/errorMessage";
import { useEffect, useState } from "react";
import { Link, useNavigate } from "react-router";
import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { z } from "zod";
import { Button } from "../../components/Button";
import { TextField } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import { useDocumentTitle } from "../../components/documentTitle";
import { AuthPageLayout, FormError } from "../AuthPageLayout";
import { hostedAuthClient } from "../hostedAuthClient";
import { PASSWORD_TOO_SHORT } from "../messages";

export const RECOVERY_CHECK_DELAY_MS = 800;

const schema = z
  .object({
    password: z.string().min(6, PASSWORD_TOO_SHORT),
    confirm: z.string().min(6, "Confirme a nova senha"),
  })
  .refine((values) => values.password === values.confirm, {
    message: "As senhas nao coincidem",
    path: ["confirm"],
  });
type ResetValues = z.input<typeof schema>;

type LinkState = "checking" | "ready" | "invalid";

export function ResetPasswordPage() {
  useDocumentTitle("Nova senha");
  const navigate = useNavigate();
  const [linkState, setLinkState] = useState<LinkState>("checking");
  const [message, setMessage] = useState<string | null>(null);
  const {
    register,
    handleSubmit,
    formState: { errors, isSubmitting },
  } = useForm<ResetValues>({ resolver: zodResolver(schema), defaultValues: { password: "", confirm: "" } });

  useEffect(() => {
    let current = true;
    let ready = false;
    const { data } = hostedAuthClient.onAuthStateChange((event, session) => {
      if (event === "PASSWORD_RECOVERY" || session) {
        ready = true;
        if (current) setLinkState("ready");
      }
    });
    const timer = setTimeout(() => {
      hostedAuthClient
        .getSession()
        .then(({ data: result }) => Boolean(result.session))
        .catch(() => false)
        .then((hasSession) => {
          if (current) setLinkState(ready || hasSession ? "ready" : "invalid");
        });
    }, RECOVERY_CHECK_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
      data.subscription.unsubscribe();
    };
  }, []);

  const onSubmit = handleSubmit(async (values) => {
    setMessage(null);
    try {
      const { error } = await hostedAuthClient.updateUser({ password: values.password });
      if (error) setMessage(error.message);
      else navigate("/dashboard", { replace: true });
    } catch (error) {
      setMessage(errorMessage(error, "Não foi possível salvar a senha. Tente novamente."));
    }
  });

  const disabled = linkState !== "ready";
  return (
    <AuthPageLayout logoTarget="/login">
      <div className="flex flex-col gap-5">
        <h1 className="text-2xl font-semibold text-slate-900">Definir nova senha</h1>
        {linkState === "invalid" ? (
          <div className="flex flex-col gap-3">
            <p role="alert" className="text-sm text-slate-700">
              Este link de recuperacao e invalido ou expirou. Solicite um novo envio.
            </p>
            <Link to="/forgot-password" className="text-sm font-medium text-brand-ink hover:underline">
              Recuperar senha novamente
            </Link>
          </div>
        ) : (
          <form onSubmit={onSubmit} noValidate className="flex flex-col gap-5">
            <p className="text-sm text-slate-600">Escolha uma nova senha para acessar o painel.</p>
            <TextField
              id="reset-password"
              label="Nova senha"
              error={errors.password?.message}
              type="password"
              autoComplete="new-password"
              placeholder="Digite a nova senha"
              disabled={disabled}
              {...register("password")}
            />
            <TextField
              id="reset-confirm"
              label="Confirmar senha"
              error={errors.confirm?.message}
              type="password"
              autoComplete="new-password"
              placeholder="Repita a nova senha"
              disabled={disabled}
              {...register("confirm")}
            />
            <FormError message={message} />
            <Button type="submit" disabled={disabled || isSubmitting} className="w-full">
              {(isSubmitting || linkState === "checking") && <Spinner />}
              Salvar senha
            </Button>
          </form>
        )}
        <Link to="/login" className="text-center text-sm font-medium text-brand-ink hover:underline">
          Voltar ao login
        </Link>
      </div>
    </AuthPageLayout>
  );
}
