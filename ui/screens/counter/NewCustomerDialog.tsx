// "Cadastrar cliente": a customer for counter orders, with the address filled from the CEP when known.

import { errorMessage } from "../../components/errorMessage";
import { useState } from "react";
import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { createCustomer } from "../../api/customers";
import { lookupPostalCode } from "../../api/postalCode";
import type { Customer } from "../../api/types";
import { Button } from "../../components/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../components/Dialog";
import { ErrorAlert } from "../../components/ErrorAlert";
import { Field, TextField } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import { AddressTextFields, type AddressFieldSpec } from "../../session/AddressFields";
import { maskCep } from "../../session/masks";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import {
  customerSchema,
  EMPTY_CUSTOMER,
  isDuplicateFailure,
  maskCustomerWhatsapp,
  STATES,
  type CustomerForm,
} from "./customerForm";
import { NativeSelect } from "./NativeSelect";

export interface NewCustomerDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onCreated(customer: Customer): void;
}

const ADDRESS_FIELDS: AddressFieldSpec[] = [
  { name: "city", placeholder: "Cidade" },
  { name: "neighborhood", placeholder: "Bairro" },
  { name: "street", placeholder: "Rua, avenida..." },
  { name: "number", placeholder: "000" },
  { name: "complement", placeholder: "Apto, bloco, referencia" },
];

export function NewCustomerDialog({ open, onOpenChange, onCreated }: NewCustomerDialogProps) {
  const { restaurantId } = useRestaurantProfile();
  const [duplicate, setDuplicate] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [lookingUp, setLookingUp] = useState(false);
  const form = useForm<CustomerForm>({
    resolver: zodResolver(customerSchema),
    defaultValues: EMPTY_CUSTOMER,
  });
  const { register, handleSubmit, setValue, setFocus, reset, formState } = form;
  const { errors, isSubmitting } = formState;

  const close = (next: boolean) => {
    if (!next) {
      reset(EMPTY_CUSTOMER);
      setDuplicate(null);
      setLookingUp(false);
    }
    onOpenChange(next);
  };

  const fillFromCep = async (cep: string) => {
    if (!/^\d{5}-\d{3}$/.test(cep)) return;
    setLookingUp(true);
    try {
      const found = await lookupPostalCode(cep);
      if (!found) return;
      const fill = {
        state: found.uf,
        city: found.city,
        neighborhood: found.neighborhood,
        street: found.address,
      };
      for (const [name, value] of Object.entries(fill) as [keyof CustomerForm, string][])
        if (value.trim()) setValue(name, value, { shouldValidate: true });
      setFocus("number");
    } finally {
      setLookingUp(false);
    }
  };

  const save = handleSubmit(async (values) => {
    setDuplicate(null);
    if (!restaurantId) {
      setFailure("Restaurante não encontrado.");
      return;
    }
    try {
      const created = await createCustomer(restaurantId, {
        name: values.name.trim(),
        whatsapp: values.whatsapp,
        address: {
          cep: values.cep.trim(),
          street: values.street.trim(),
          number: values.number.trim(),
          complement: values.complement.trim(),
          neighborhood: values.neighborhood.trim(),
          city: values.city.trim(),
          state: values.state.trim(),
          country: "BR",
        },
      });
      onCreated(created);
      close(false);
    } catch (error) {
      const message = errorMessage(error, "Falha ao cadastrar o cliente.");
      if (isDuplicateFailure(message)) setDuplicate("Já existe um cliente com este WhatsApp.");
      else setFailure(message);
    }
  });

  const whatsapp = register("whatsapp");
  const cep = register("cep");

  return (
    <>
      <Dialog open={open} onOpenChange={close}>
        <DialogContent className="max-w-lg" aria-describedby="new-customer-text">
          <DialogHeader>
            <DialogTitle>Cadastrar cliente</DialogTitle>
            <DialogDescription id="new-customer-text">
              Informe WhatsApp, nome e endereço para salvar no PDV.
            </DialogDescription>
          </DialogHeader>
          <form onSubmit={save} noValidate className="grid grid-cols-1 gap-3 sm:grid-cols-2">
            <TextField
              id="customer-name"
              label="Nome"
              error={errors.name?.message}
              placeholder="Nome do cliente"
              {...register("name")}
            />
            <TextField
              id="customer-whatsapp"
              label="WhatsApp"
              error={errors.whatsapp?.message}
              inputMode="tel"
              placeholder="(99) 99999-9999"
              {...whatsapp}
              onChange={(event) => {
                event.target.value = maskCustomerWhatsapp(event.target.value);
                setDuplicate(null);
                form.clearErrors("whatsapp");
                void whatsapp.onChange(event);
              }}
            />
            <TextField
              id="customer-cep"
              label="CEP"
              error={errors.cep?.message}
              inputMode="numeric"
              placeholder="00000-000"
              disabled={lookingUp}
              {...cep}
              onChange={(event) => {
                event.target.value = maskCep(event.target.value);
                void cep.onChange(event);
              }}
              onBlur={(event) => {
                void cep.onBlur(event);
                void fillFromCep(event.target.value);
              }}
            />
            <Field id="customer-state" label="UF" error={errors.state?.message}>
              <NativeSelect
                id="customer-state"
                aria-invalid={errors.state ? true : undefined}
                {...register("state")}
              >
                <option value="">UF</option>
                {STATES.map((state) => (
                  <option key={state} value={state}>
                    {state}
                  </option>
                ))}
              </NativeSelect>
            </Field>
            <AddressTextFields
              idPrefix="customer"
              fields={ADDRESS_FIELDS}
              register={register}
              errors={errors}
            />
            {duplicate && (
              <p role="alert" className="text-sm text-red-600 sm:col-span-2">
                {duplicate}
              </p>
            )}
            <DialogFooter className="sm:col-span-2">
              <Button type="button" variant="outline" onClick={() => close(false)}>
                Cancelar
              </Button>
              <Button type="submit" disabled={isSubmitting || lookingUp}>
                {isSubmitting && <Spinner />}
                {isSubmitting ? "Salvando..." : "Salvar cliente"}
              </Button>
            </DialogFooter>
          </form>
        </DialogContent>
      </Dialog>
      <ErrorAlert
        open={failure !== null}
        onOpenChange={(next) => !next && setFailure(null)}
        title="Não foi possível cadastrar"
        description={failure}
      />
    </>
  );
}
