import { useState } from "react";
import { updateDeliveryNeighborhoods, updateDeliveryRules } from "../../api/profile";
import type { RestaurantProfile } from "../../api/types";
import { ConfirmDialog } from "../../components/ConfirmDialog";
import { Field, FieldMessage, Input } from "../../components/Input";
import { cn } from "../../components/cn";
import {
  deliveryFormFromProfile,
  deliveryProblem,
  neighborhoodsToSave,
  radiusMeters,
  namedNeighborhoods,
  selectNeighborhoods,
  uniqueNames,
  zoneFeesCleared,
  type DeliveryForm,
} from "./delivery";
import { errorMessage } from "../../components/errorMessage";
import { MoneyInput } from "../shared/MoneyInput";
import { NeighborhoodPicker } from "./NeighborhoodPicker";
import { SectionCard } from "./SectionCard";
import { useSaveNotice } from "./useSaveNotice";
import type { SectionProps } from "./sectionProps";

const SAVE_FAILED = "Falha ao salvar as configurações de entrega.";

function placeOf(profile: RestaurantProfile) {
  return { city: profile.address?.city ?? "", state: profile.address?.state ?? "" };
}

/** Saves the rules, then the neighbourhoods; the second answer is the whole saved profile. */
export async function saveDelivery(restaurantId: string, profile: RestaurantProfile, form: DeliveryForm) {
  const radius = radiusMeters(form.radius);
  await updateDeliveryRules(restaurantId, {
    delivery_radius_meters: "meters" in radius ? radius.meters : null,
    min_order_cents: form.minOrderCents,
    delivery_fee_mode: form.zoneMode ? "zone" : "fixed",
    fixed_delivery_fee_cents: form.fixedFeeCents,
    estimated_delivery_time: form.deliveryTime.trim(),
  });
  const neighborhoods = neighborhoodsToSave(form.names, form.fees, form.zoneMode, placeOf(profile));
  return updateDeliveryNeighborhoods(restaurantId, neighborhoods);
}

export function DeliverySection({ restaurantId, profile, onSaved }: SectionProps) {
  const [form, setForm] = useState<DeliveryForm | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [confirmingFixed, setConfirmingFixed] = useState(false);
  const notice = useSaveNotice(SAVE_FAILED);
  const editing = form !== null;
  const shown = form ?? deliveryFormFromProfile(profile);
  const locked = !editing || saving;
  const place = placeOf(profile);
  const set = (patch: Partial<DeliveryForm>) =>
    setForm((current) => (current ? { ...current, ...patch } : current));

  const start = (edit: boolean) => {
    setForm(edit ? deliveryFormFromProfile(profile) : null);
    setError(null);
    notice.clear();
  };
  const cleared = form ? zoneFeesCleared(form, profile) : 0;
  const save = async (feesAccepted = false) => {
    setConfirmingFixed(false);
    if (form === null) return;
    const problem = deliveryProblem(form, place);
    if (problem) return setError(problem);
    if (cleared > 0 && !feesAccepted) return setConfirmingFixed(true);
    setSaving(true);
    setError(null);
    try {
      onSaved(await saveDelivery(restaurantId, profile, form));
      setForm(null);
      notice.saved();
    } catch (failure) {
      setError(errorMessage(failure, SAVE_FAILED));
    } finally {
      setSaving(false);
    }
  };

  const options = uniqueNames([
    profile.address?.neighborhood ?? "",
    ...namedNeighborhoods(profile.delivery_neighborhoods).map((entry) => entry.name),
    ...shown.names,
  ]);
  const placeText = place.city || place.state ? ` (${place.city}/${place.state})` : "";

  return (
    <SectionCard
      title="Regras de entrega"
      editing={editing}
      saving={saving}
      notice={notice.notice}
      onEdit={() => start(true)}
      onCancel={() => start(false)}
      onSave={() => void save()}
    >
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id="delivery-radius" label="Raio de entrega (km)">
          <Input
            id="delivery-radius"
            inputMode="decimal"
            placeholder="Padrão: 3"
            value={shown.radius}
            disabled={locked}
            onChange={(event) => set({ radius: event.target.value })}
          />
          <p className="text-xs text-slate-500">
            Se vazio, a vitrine usa 3 km. Bairros cadastrados também entram na busca.
          </p>
        </Field>
        <Field id="delivery-min-order" label="Pedido mínimo">
          <MoneyInput
            id="delivery-min-order"
            cents={shown.minOrderCents}
            disabled={locked}
            onCents={(minOrderCents) => set({ minOrderCents })}
          />
        </Field>
        <div className="flex flex-col gap-1.5">
          <span className="text-sm font-medium text-slate-800">Modo de taxa</span>
          <div role="radiogroup" aria-label="Modo de taxa" className="flex gap-2">
            <ModeButton
              label="Taxa fixa"
              checked={!shown.zoneMode}
              disabled={locked}
              onClick={() => set({ zoneMode: false })}
            />
            <ModeButton
              label="Por zona / bairro"
              checked={shown.zoneMode}
              disabled={locked}
              onClick={() => set({ zoneMode: true })}
            />
          </div>
        </div>
        {!shown.zoneMode && (
          <Field id="delivery-fixed-fee" label="Taxa de entrega fixa">
            <MoneyInput
              id="delivery-fixed-fee"
              cents={shown.fixedFeeCents}
              disabled={locked}
              onCents={(fixedFeeCents) => set({ fixedFeeCents })}
            />
          </Field>
        )}
        <Field id="delivery-time" label="Tempo estimado de entrega">
          <Input
            id="delivery-time"
            placeholder="Ex.: 30-45 min"
            value={shown.deliveryTime}
            disabled={locked}
            onChange={(event) => set({ deliveryTime: event.target.value })}
          />
        </Field>
      </div>
      <div className="flex flex-col gap-3 border-t border-slate-100 pt-4">
        <h3 className="text-sm font-semibold text-slate-900">Bairros atendidos{placeText}</h3>
        {editing && (!place.city || !place.state) && (
          <p className="text-xs text-amber-700">
            Defina cidade e estado na aba Localização para salvar os bairros.
          </p>
        )}
        <NeighborhoodPicker
          options={options}
          selected={shown.names}
          disabled={locked}
          onChange={(names) =>
            setForm((current) => (current ? selectNeighborhoods(current, names) : current))
          }
        />
        {shown.zoneMode && shown.names.length > 0 && (
          <ZoneFees
            form={shown}
            disabled={locked}
            onFee={(name, cents) => set({ fees: { ...shown.fees, [name]: cents } })}
          />
        )}
      </div>
      <FieldMessage>{error}</FieldMessage>
      <ConfirmDialog
        open={confirmingFixed}
        onOpenChange={setConfirmingFixed}
        onConfirm={() => void save(true)}
        title="Zerar taxas por bairro?"
        description={
          cleared === 1
            ? "Com a taxa fixa, a taxa do bairro cadastrado volta a zero. Salvar mesmo assim?"
            : `Com a taxa fixa, as taxas dos ${cleared} bairros cadastrados voltam a zero. Salvar mesmo assim?`
        }
        confirmLabel="Salvar com taxa fixa"
        cancelLabel="Voltar"
      />
    </SectionCard>
  );
}

function ModeButton({
  label,
  checked,
  disabled,
  onClick,
}: {
  label: string;
  checked: boolean;
  disabled: boolean;
  onClick(): void;
}) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={checked}
      disabled={disabled}
      onClick={onClick}
      className={cn(
        "rounded-md border px-3 py-2 text-sm disabled:opacity-70",
        checked ? "border-brand bg-brand/10 text-slate-900" : "border-slate-300 text-slate-600",
      )}
    >
      {label}
    </button>
  );
}

function ZoneFees({
  form,
  disabled,
  onFee,
}: {
  form: DeliveryForm;
  disabled: boolean;
  onFee(name: string, cents: number): void;
}) {
  return (
    <div className="flex flex-col gap-2">
      <h4 className="text-sm font-medium text-slate-800">Taxa por bairro</h4>
      {form.names.map((name) => (
        <div key={name} className="grid grid-cols-2 gap-2" data-testid="zone-fee-row">
          <Input aria-label="Bairro" value={name} readOnly />
          <MoneyInput
            aria-label={`Taxa ${name}`}
            cents={form.fees[name] ?? 0}
            disabled={disabled}
            onCents={(cents) => onFee(name, cents)}
          />
        </div>
      ))}
    </div>
  );
}
