import { errorMessage } from "../../components/errorMessage";
import { useState } from "react";
import { Link } from "react-router";
import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { z } from "zod";
import { Button } from "../../components/Button";
import { Spinner } from "../../components/Spinner";
import { useDocumentTitle } from "../../components/documentTitle";
import { AuthPageLayout, FormError } from "../AuthPageLayout";
import { EmailField } from "../EmailField";
import { hostedAuthClient } from "../hostedAuthClient";
import { INVALID_EMAIL } from "../messages";

const schema = z.object({ email: z.string().trim().pipe(z.email(INVALID_EMAIL)) });
type ForgotValues = z.input<typeof schema>;

export function ForgotPasswordPage() {
  useDocumentTitle("Recuperar senha");
  const [message, setMessage] = useState<string | null>(null);
  const [sent, setSent] = useState(false);
  const {
    register,
    handleSubmit,
    formState: { errors, isSubmitting },
  } = useForm<ForgotValues>({ resolver: zodResolver(schema), defaultValues: { email: "" } });

  const onSubmit = handleSubmit(async (values) => {
    setMessage(null);
    try {
      const { error } = await hostedAuthClient.resetPasswordForEmail(values.email.trim(), {
        redirectTo: `${window.location.origin}/reset-password`,
      });
      if (error) setMessage(error.message);
      else setSent(true);
    } catch (error) {
      setMessage(errorMessage(error, "Não foi possível enviar o link. Tente novamente."));
    }
  });

  return (
    <AuthPageLayout logoTarget="/login">
      <div className="flex flex-col gap-5">
        <div className="space-y-1">
          <h1 className="text-2xl font-semibold text-slate-900">Recuperar senha</h1>
          <p className="text-sm text-slate-600">
            Informe o e-mail da conta. Se ele existir, enviaremos um link para criar uma nova senha.
          </p>
        </div>
        {sent ? (
          <p role="status" className="rounded-md bg-emerald-50 px-3 py-3 text-sm text-emerald-800">
            Se o e-mail estiver cadastrado, o link de recuperacao ja foi enviado. Confira a caixa de entrada e
            o spam.
          </p>
        ) : (
          <form onSubmit={onSubmit} noValidate className="flex flex-col gap-5">
            <EmailField id="forgot-email" error={errors.email?.message} {...register("email")} />
            <FormError message={message} />
            <Button type="submit" disabled={isSubmitting} className="w-full">
              {isSubmitting && <Spinner />}
              Enviar link
            </Button>
          </form>
        )}
        <p className="text-center text-sm text-slate-600">
          Lembrou a senha?{" "}
          <Link to="/login" className="font-medium text-brand-ink hover:underline">
            Voltar ao login
          </Link>
        </p>
      </div>
    </AuthPageLayout>
  );
}
