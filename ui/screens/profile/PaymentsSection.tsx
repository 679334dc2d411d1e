import { useState } from "react";
import { updateProfilePayments } from "../../api/profile";
import { Field, FieldMessage, Input } from "../../components/Input";
import { Switch } from "../../components/Switch";
import { errorMessage } from "../../components/errorMessage";
import { SectionCard } from "./SectionCard";
import { useSaveNotice } from "./useSaveNotice";
import type { SectionProps } from "./sectionProps";

export const PAYMENT_METHODS: [string, string][] = [
  ["PIX", "PIX"],
  ["CASH", "Dinheiro"],
  ["DEBIT_CARD", "Cartão Débito"],
  ["CREDIT_CARD", "Cartão Crédito"],
  ["FOOD_CARD", "Cartão Alimentação"],
];

export const PIX_KEY_MISSING = "Informe a chave PIX para receber pagamentos.";
const SAVE_FAILED = "Falha ao salvar as informações da loja.";

/** The message that stops a save, or null when the selection can be saved. */
export function paymentsError(codes: string[], pixKey: string): string | null {
  return codes.includes("PIX") && pixKey.trim() === "" ? PIX_KEY_MISSING : null;
}

export function PaymentsSection({ restaurantId, profile, onSaved }: SectionProps) {
  const savedCodes = (profile.payments ?? []).map((method) => method.code);
  const [editing, setEditing] = useState(false);
  const [codes, setCodes] = useState<string[]>(savedCodes);
  const [pixKey, setPixKey] = useState(profile.pix_key ?? "");
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const notice = useSaveNotice(SAVE_FAILED);

  const reset = (edit: boolean) => {
    setEditing(edit);
    setCodes(savedCodes);
    setPixKey(profile.pix_key ?? "");
    setError(null);
    notice.clear();
  };
  const shownCodes = editing ? codes : savedCodes;
  const toggle = (code: string, on: boolean) =>
    setCodes((list) => (on ? [...list.filter((c) => c !== code), code] : list.filter((c) => c !== code)));

  const save = async () => {
    const problem = paymentsError(codes, pixKey);
    if (problem) return setError(problem);
    setSaving(true);
    setError(null);
    try {
      onSaved(await updateProfilePayments(restaurantId, codes, pixKey.trim()));
      setEditing(false);
      notice.saved();
    } catch (failure) {
      setError(errorMessage(failure, SAVE_FAILED));
    } finally {
      setSaving(false);
    }
  };

  return (
    <SectionCard
      title="Pagamentos"
      editing={editing}
      saving={saving}
      notice={notice.notice}
      onEdit={() => reset(true)}
      onCancel={() => reset(false)}
      onSave={() => void save()}
    >
      <ul className="grid gap-3 sm:grid-cols-2">
        {PAYMENT_METHODS.map(([code, label]) => (
          <li key={code} className="flex items-center gap-3">
            <Switch
              id={`payment-${code}`}
              checked={shownCodes.includes(code)}
              disabled={!editing || saving}
              onCheckedChange={(on) => toggle(code, on)}
            />
            <label htmlFor={`payment-${code}`} className="text-sm text-slate-800">
              {label}
            </label>
          </li>
        ))}
      </ul>
      {shownCodes.includes("PIX") && (
        <Field id="pix-key" label="Chave PIX">
          <Input
            id="pix-key"
            placeholder="CPF, CNPJ, e-mail, telefone ou chave aleatória"
            value={editing ? pixKey : (profile.pix_key ?? "")}
            disabled={!editing || saving}
            onChange={(event) => setPixKey(event.target.value)}
          />
        </Field>
      )}
      <FieldMessage>{error}</FieldMessage>
    </SectionCard>
  );
}
