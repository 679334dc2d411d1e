// Registration of a new restaurant in three steps: account, e-mail confirmation, store address.

import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { useCallback, useEffect, useRef, useState } from "react";
import { useDocumentTitle } from "../../components/documentTitle";
import { AuthPageLayout } from "../AuthPageLayout";
import { AddressStep } from "./register/AddressStep";
import { ConfirmStep } from "./register/ConfirmStep";
import { RESEND_COOLDOWN_S, startSchema, type RegisterStep, type StartValues } from "./register/schemas";
import { StartStep } from "./register/StartStep";

export function RegisterPage() {
  useDocumentTitle("Cadastro");
  const [step, setStep] = useState<RegisterStep>("start-register");
  const [startData, setStartData] = useState<StartValues | null>(null);
  const [userId, setUserId] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [cooldown, setCooldown] = useState(0);
  // A slug filled in from the name does not count as typed, also after coming back to this step.
  const slugTyped = useRef(false);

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
          slugTypedRef={slugTyped}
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
