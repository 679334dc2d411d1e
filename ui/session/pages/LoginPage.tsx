import { errorMessage } from "../../components/errorMessage";
import { useEffect, useState } from "react";
import { Link, useNavigate, useSearchParams } from "react-router";
import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { z } from "zod";
import { Button } from "../../components/Button";
import { TextField } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import { useDocumentTitle } from "../../components/documentTitle";
import { isCustomerAccount, safeNextPath } from "../account";
import { AuthPageLayout, FormError } from "../AuthPageLayout";
import { EmailField } from "../EmailField";
import { hostedAuthClient } from "../hostedAuthClient";
import {
  CUSTOMER_ACCOUNT_REFUSED,
  INVALID_EMAIL,
  PASSWORD_TOO_SHORT,
  translateSignInError,
} from "../messages";
import { signOutAndWipe } from "../signOut";

const schema = z.object({
  email: z.string().trim().pipe(z.email(INVALID_EMAIL)),
  password: z.string().min(6, PASSWORD_TOO_SHORT),
});
type LoginValues = z.input<typeof schema>;

export function LoginPage() {
  useDocumentTitle("Login");
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const target = safeNextPath(params.get("next")) ?? "/dashboard";
  const [message, setMessage] = useState<string | null>(null);
  const {
    register,
    handleSubmit,
    formState: { errors, isSubmitting },
  } = useForm<LoginValues>({
    resolver: zodResolver(schema),
    defaultValues: { email: (params.get("email") ?? "").trim(), password: "" },
  });

  useEffect(() => {
    let current = true;
    void (async () => {
      const { data } = await hostedAuthClient.getSession();
      if (!current || !data.session) return;
      if (isCustomerAccount(data.session.user)) {
        await signOutAndWipe();
        if (current) setMessage(CUSTOMER_ACCOUNT_REFUSED);
        return;
      }
      navigate(target, { replace: true });
    })().catch(() => undefined);
    return () => {
      current = false;
    };
    // Only on opening: a later change of "next" does not re-run the check.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onSubmit = handleSubmit(async (values) => {
    setMessage(null);
    try {
      const { error } = await hostedAuthClient.signInWithPassword({
        email: values.email.trim(),
        password: values.password,
      });
      if (error) {
        setMessage(translateSignInError(error.message));
        return;
      }
      const { data } = await hostedAuthClient.getSession();
      if (isCustomerAccount(data.session?.user)) {
        await signOutAndWipe();
        setMessage(CUSTOMER_ACCOUNT_REFUSED);
        return;
      }
      navigate(target, { replace: true });
    } catch (error) {
      setMessage(errorMessage(error, "Não foi possível entrar. Tente novamente."));
    }
  });

  return (
    <AuthPageLayout>
      <form onSubmit={onSubmit} noValidate className="flex flex-col gap-5">
        <div className="space-y-1">
          <h1 className="text-2xl font-semibold text-slate-900">Entre na sua conta</h1>
          <p className="text-sm text-slate-600">
            Use o e-mail e a senha do restaurante para acessar o painel.
          </p>
        </div>
        <EmailField id="login-email" error={errors.email?.message} {...register("email")} />
        <TextField
          id="login-password"
          label="Senha"
          error={errors.password?.message}
          aside={
            <Link to="/forgot-password" className="text-sm text-brand-ink hover:underline">
              Esqueceu a senha?
            </Link>
          }
          type="password"
          autoComplete="current-password"
          placeholder="Entre com a senha"
          {...register("password")}
        />
        <FormError message={message} />
        <Button type="submit" disabled={isSubmitting} className="w-full">
          {isSubmitting && <Spinner />}
          Entrar
        </Button>
        <p className="text-center text-sm text-slate-600">
          Ainda nao tem cadastro?{" "}
          <Link to="/register" className="font-medium text-brand-ink hover:underline">
            Criar conta
          </Link>
        </p>
      </form>
    </AuthPageLayout>
  );
}
