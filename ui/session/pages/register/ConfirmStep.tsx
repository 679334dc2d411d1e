// Second registration step: the code sent to the e-mail address, with a resend after a cool-down.

import { useState, type FormEvent } from "react";
import type { AuthError } from "@supabase/auth-js";
import { Button } from "../../../components/Button";
import { TextField } from "../../../components/Input";
import { Spinner } from "../../../components/Spinner";
import { FormError, FormNotice } from "../../AuthPageLayout";
import { hostedAuthClient } from "../../hostedAuthClient";
import { onlyDigits } from "../../masks";
import { RESEND_FAILED, translateCodeError, translateResendThrow } from "../../messages";
import { RESEND_COOLDOWN_S, codeRuleError } from "./schemas";

export function ConfirmStep({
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
        setMessage(translateCodeError(error.message, error.code, RESEND_FAILED));
        return;
      }
      setNotice("Enviamos um novo código para o seu e-mail.");
      onCooldown(RESEND_COOLDOWN_S);
      setCode("");
    } catch (error) {
      setMessage(translateResendThrow(error));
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
      <TextField
        id="register-code"
        label="Código de confirmação"
        error={codeError}
        inputMode="numeric"
        autoComplete="one-time-code"
        maxLength={8}
        placeholder="000000"
        value={code}
        onChange={(event) => setCode(onlyDigits(event.target.value).slice(0, 8))}
      />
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
