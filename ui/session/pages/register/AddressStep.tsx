// Last registration step: the store address, filled from the postal code where it is known.

import { errorMessage } from "../../../components/errorMessage";
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useForm, useWatch } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { completeRegistration } from "../../../api/registration";
import { lookupPostalCode } from "../../../api/postalCode";
import { Button } from "../../../components/Button";
import { Field, Input } from "../../../components/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../../components/Select";
import { Spinner } from "../../../components/Spinner";
import { AddressTextFields } from "../../AddressFields";
import { FormError, FormNotice } from "../../AuthPageLayout";
import { hostedAuthClient } from "../../hostedAuthClient";
import { maskCep, onlyDigits } from "../../masks";
import { normalizeSlug } from "../../slug";
import { writeUserValue } from "../../storage";
import { FINISH_REDIRECT_MS, STATES, addressSchema, type AddressValues, type StartValues } from "./schemas";

export function AddressStep({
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
      setMessage(errorMessage(error, "Falha ao finalizar o cadastro."));
    }
  });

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
        <AddressTextFields
          idPrefix="register"
          register={register}
          errors={errors}
          fields={[
            { name: "city", placeholder: "Entre com a sua cidade", readOnly: locked },
            { name: "neighborhood", placeholder: "Entre com o seu bairro" },
            { name: "complement", placeholder: "Apto, bloco, referencia" },
            { name: "street", placeholder: "Entre com a seu endereço", readOnly: locked },
            { name: "number", placeholder: "000", digitsOnly: true },
          ]}
        />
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
