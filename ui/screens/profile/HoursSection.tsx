import { useState } from "react";
import { updateBusinessHours } from "../../api/profile";
import type { BusinessHour } from "../../api/types";
import { Badge } from "../../components/badge";
import { Checkbox } from "../../components/checkbox";
import { Input } from "../../components/input";
import { WEEK_DAYS } from "../../session/storeHours";
import { applyRow, rowsFromHours, startHoursEdit, type DayRow } from "./hours";
import { SectionCard } from "./SectionCard";
import type { SectionProps } from "./sections";

export function HoursSection({ restaurantId, profile, onSaved }: SectionProps) {
  const saved = profile.business_hours ?? [];
  const [working, setWorking] = useState<BusinessHour[] | null>(null);
  const [saving, setSaving] = useState(false);
  const editing = working !== null;
  const rows = rowsFromHours(working ?? saved);

  const change = (row: DayRow) => setWorking((list) => (list === null ? list : applyRow(list, row)));
  const save = async () => {
    if (working === null) return;
    setSaving(true);
    try {
      onSaved(await updateBusinessHours(restaurantId, working));
      setWorking(null);
    } catch (error) {
      console.error("Falha ao salvar os horários", error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <SectionCard
      title="Quais horários o seu estabelecimento está aberto?"
      editing={editing}
      saving={saving}
      onEdit={() => setWorking(startHoursEdit(saved))}
      onCancel={() => setWorking(null)}
      onSave={() => void save()}
    >
      <ul className="flex flex-col divide-y divide-slate-100">
        {rows.map((row, index) => (
          <HourRow
            key={row.dayOfWeek}
            label={WEEK_DAYS[index].label}
            id={WEEK_DAYS[index].id}
            row={row}
            disabled={!editing || saving}
            onChange={change}
          />
        ))}
      </ul>
    </SectionCard>
  );
}

interface HourRowProps {
  id: string;
  label: string;
  row: DayRow;
  disabled: boolean;
  onChange(row: DayRow): void;
}

function HourRow({ id, label, row, disabled, onChange }: HourRowProps) {
  return (
    <li className="flex flex-wrap items-center gap-3 py-2" data-testid={`hours-${id}`}>
      <div className="flex w-44 items-center gap-2">
        <Checkbox
          id={`hours-${id}-open`}
          checked={row.open}
          disabled={disabled}
          onCheckedChange={(checked) => onChange({ ...row, open: checked === true })}
        />
        <label htmlFor={`hours-${id}-open`} className="text-sm font-medium text-slate-800">
          {label}
        </label>
      </div>
      <Badge variant={row.open ? "success" : "secondary"}>{row.open ? "Aberto" : "Fechado"}</Badge>
      {row.open && (
        <div className="flex items-center gap-2 text-sm text-slate-600">
          <span>Das</span>
          <Input
            type="time"
            step={60}
            aria-label={`${label}: abre às`}
            className="w-28"
            value={row.opensAt}
            disabled={disabled}
            onChange={(event) => onChange({ ...row, opensAt: event.target.value })}
          />
          <span>às</span>
          <Input
            type="time"
            step={60}
            aria-label={`${label}: fecha às`}
            className="w-28"
            value={row.closesAt}
            disabled={disabled}
            onChange={(event) => onChange({ ...row, closesAt: event.target.value })}
          />
        </div>
      )}
    </li>
  );
}
