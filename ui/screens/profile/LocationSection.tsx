import { useRef, useState } from "react";
import { lookupPostalCode } from "../../api/postalCode";
import { updateProfileLocation } from "../../api/profile";
import { Field, Input } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import { maskCep, onlyDigits } from "../../session/masks";
import { BRAZIL_STATES } from "./address";
import {
  applyLookup,
  CEP_NOT_FOUND,
  clearLookedUp,
  formFromAddress,
  locationComplete,
  type LocationForm,
} from "./locationForm";
import { SectionCard } from "./SectionCard";
import { useSaveNotice } from "./useSaveNotice";
import type { SectionProps } from "./sectionProps";

export function LocationSection({ restaurantId, profile, onSaved }: SectionProps) {
  const [form, setForm] = useState<LocationForm | null>(null);
  const [cepValid, setCepValid] = useState(false);
  const [cepError, setCepError] = useState<string | null>(null);
  const [lookingUp, setLookingUp] = useState(false);
  const [saving, setSaving] = useState(false);
  const notice = useSaveNotice("Falha ao salvar o endereço.");
  const lookupId = useRef(0);
  const numberInput = useRef<HTMLInputElement>(null);
  const editing = form !== null;
  const shown = form ?? formFromAddress(profile.address);
  const locked = !editing || saving;

  const start = (edit: boolean) => {
    lookupId.current += 1;
    setForm(edit ? formFromAddress(profile.address) : null);
    setCepValid(Boolean(profile.address?.cep));
    setCepError(null);
    setLookingUp(false);
    notice.clear();
  };
  const set = (patch: Partial<LocationForm>) =>
    setForm((current) => (current ? { ...current, ...patch } : current));

  const typeCep = async (text: string) => {
    const cep = maskCep(text);
    set({ cep });
    const id = ++lookupId.current;
    if (onlyDigits(cep).length < 8) {
      setCepError(null);
      setCepValid(false);
      setLookingUp(false);
      return;
    }
    setCepValid(false);
    setLookingUp(true);
    const found = await lookupPostalCode(cep);
    if (id !== lookupId.current) return;
    setLookingUp(false);
    if (!found) {
      setForm((current) => (current ? clearLookedUp(current) : current));
      setCepError(CEP_NOT_FOUND);
      return;
    }
    setForm((current) => (current ? applyLookup(current, found) : current));
    setCepValid(true);
    setCepError(null);
    setTimeout(() => numberInput.current?.focus(), 0);
  };

  const save = async () => {
    if (form === null) return;
    if (!cepValid) return setCepError(CEP_NOT_FOUND);
    setSaving(true);
    try {
      const answer = await updateProfileLocation(restaurantId, {
        cep: form.cep,
        street: form.street,
        number: form.number,
        complement: null,
        neighborhood: form.neighborhood,
        city: form.city,
        state: form.uf,
        country: profile.address?.country || "BR",
      });
      onSaved(answer);
      setForm(null);
      notice.saved();
    } catch (error) {
      console.error("Falha ao salvar o endereço", error);
      notice.failed(error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <SectionCard
      title="Onde está o estabelecimento?"
      editing={editing}
      saving={saving}
      notice={notice.notice}
      saveDisabled={lookingUp || !cepValid || !locationComplete(shown)}
      onEdit={() => start(true)}
      onCancel={() => start(false)}
      onSave={() => void save()}
    >
      <div className="grid gap-4 sm:grid-cols-6">
        <div className="sm:col-span-2">
          <Field id="location-cep" label="CEP" error={cepError} aside={lookingUp ? <Spinner /> : null}>
            <Input
              id="location-cep"
              placeholder="00000-000"
              maxLength={9}
              inputMode="numeric"
              required
              aria-invalid={cepError ? true : undefined}
              value={shown.cep}
              disabled={locked || lookingUp}
              onChange={(event) => void typeCep(event.target.value)}
            />
          </Field>
        </div>
        <div className="sm:col-span-2">
          <Field id="location-number" label="Nº">
            <Input
              id="location-number"
              ref={numberInput}
              placeholder="000"
              inputMode="numeric"
              required
              value={shown.number}
              disabled={locked}
              onChange={(event) => set({ number: onlyDigits(event.target.value) })}
            />
          </Field>
        </div>
        <div className="sm:col-span-2">
          <Field id="location-uf" label="UF">
            <select
              id="location-uf"
              required
              value={shown.uf}
              disabled={locked}
              onChange={(event) => set({ uf: event.target.value })}
              className="h-10 w-full rounded-md border border-slate-300 bg-white px-3 text-sm disabled:bg-slate-50 disabled:opacity-70"
            >
              <option value="" disabled>
                UF
              </option>
              {BRAZIL_STATES.map(([uf]) => (
                <option key={uf} value={uf}>
                  {uf}
                </option>
              ))}
            </select>
          </Field>
        </div>
        <TextField
          id="location-city"
          label="Cidade"
          value={shown.city}
          disabled={locked}
          onChange={(city) => set({ city })}
        />
        <TextField
          id="location-neighborhood"
          label="Bairro"
          placeholder="Bairro do estabelecimento"
          value={shown.neighborhood}
          disabled={locked}
          onChange={(neighborhood) => set({ neighborhood })}
        />
        <TextField
          id="location-street"
          label="Endereço"
          value={shown.street}
          disabled={locked}
          onChange={(street) => set({ street })}
          wide
        />
      </div>
    </SectionCard>
  );
}

interface TextFieldProps {
  id: string;
  label: string;
  value: string;
  placeholder?: string;
  disabled: boolean;
  wide?: boolean;
  onChange(value: string): void;
}

function TextField({ id, label, value, placeholder, disabled, wide, onChange }: TextFieldProps) {
  return (
    <div className={wide ? "sm:col-span-6" : "sm:col-span-3"}>
      <Field id={id} label={label}>
        <Input
          id={id}
          required
          placeholder={placeholder}
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
      </Field>
    </div>
  );
}
