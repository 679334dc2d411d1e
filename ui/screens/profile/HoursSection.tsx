import { useState } from "react";
import { updateBusinessHours } from "../../api/profile";
import type { BusinessHour } from "../../api/types";
import { Badge } from "../../components/Badge";
import { Checkbox } from "../../components/Checkbox";
import { ConfirmDialog } from "../../components/ConfirmDialog";
import { Input } from "../../components/Input";
import { WEEK_DAYS } from "../../session/storeHours";
import {
  applyRow,
  closesNextDay,
  daysWithSeveralWindows,
  rowProblem,
  rowsFromHours,
  startHoursEdit,
  type DayRow,
} from "./hours";
import { SectionCard } from "./SectionCard";
import type { SectionProps } from "./sectionProps";
import { useSaveNotice } from "./useSaveNotice";

const dayLabel = (dayOfWeek: number) => WEEK_DAYS.find((day) => day.dayOfWeek === dayOfWeek)?.label ?? "";

export function HoursSection({ restaurantId, profile, onSaved }: SectionProps) {
  const saved = profile.business_hours ?? [];
  const [working, setWorking] = useState<BusinessHour[] | null>(null);
  const [saving, setSaving] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const notice = useSaveNotice("Falha ao salvar os horários.");
  const editing = working !== null;
  const rows = rowsFromHours(working ?? saved, saved);
  const blocked = rows.some((row) => rowProblem(row) !== null);
  // The editor keeps one window a day: saving replaces the extra windows of these days.
  const several = daysWithSeveralWindows(saved);

  const change = (row: DayRow) => setWorking((list) => (list === null ? list : applyRow(list, row)));
  const store = async () => {
    setConfirming(false);
    if (working === null || blocked) return;
    setSaving(true);
    try {
      onSaved(await updateBusinessHours(restaurantId, working));
      setWorking(null);
      notice.saved();
    } catch (error) {
      console.error("Falha ao salvar os horários", error);
      notice.failed(error);
    } finally {
      setSaving(false);
    }
  };
  const save = () => {
    if (several.size > 0) setConfirming(true);
    else void store();
  };
  const toggleEdit = (edit: boolean) => {
    notice.clear();
    setWorking(edit ? startHoursEdit(saved) : null);
  };

  return (
    <SectionCard
      title="Quais horários o seu estabelecimento está aberto?"
      editing={editing}
      saving={saving}
      saveDisabled={blocked}
      notice={notice.notice}
      onEdit={() => toggleEdit(true)}
      onCancel={() => toggleEdit(false)}
      onSave={save}
    >
      <ul className="flex flex-col divide-y divide-slate-100">
        {rows.map((row, index) => (
          <HourRow
            key={row.dayOfWeek}
            label={WEEK_DAYS[index].label}
            id={WEEK_DAYS[index].id}
            row={row}
            savedWindows={editing ? (several.get(row.dayOfWeek) ?? 0) : 0}
            disabled={!editing || saving}
            onChange={change}
          />
        ))}
      </ul>
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        onConfirm={() => void store()}
        title="Substituir horários?"
        description={`${[...several.keys()].map(dayLabel).join(", ")}: ${
          several.size === 1 ? "tem" : "têm"
        } mais de um horário cadastrado. Ao salvar, fica só o horário mostrado no editor.`}
        confirmLabel="Salvar assim"
        cancelLabel="Voltar"
      />
    </SectionCard>
  );
}

interface HourRowProps {
  id: string;
  label: string;
  row: DayRow;
  /** Windows the day had saved when more than one; 0 otherwise. */
  savedWindows: number;
  disabled: boolean;
  onChange(row: DayRow): void;
}

function HourRow({ id, label, row, savedWindows, disabled, onChange }: HourRowProps) {
  const problem = rowProblem(row);
  return (
    <li className="flex flex-col gap-1 py-2" data-testid={`hours-${id}`}>
      <div className="flex flex-wrap items-center gap-3">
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
            <TimeInput
              label={`${label}: abre às`}
              invalid={!!problem}
              value={row.opensAt}
              disabled={disabled}
              onChange={(opensAt) => onChange({ ...row, opensAt })}
            />
            <span>às</span>
            <TimeInput
              label={`${label}: fecha às`}
              invalid={!!problem}
              value={row.closesAt}
              disabled={disabled}
              onChange={(closesAt) => onChange({ ...row, closesAt })}
            />
          </div>
        )}
      </div>
      {problem && <p className="text-xs text-red-700">{problem}</p>}
      {closesNextDay(row) && (
        <p className="text-xs text-slate-500">{`Fecha às ${row.closesAt} do dia seguinte.`}</p>
      )}
      {savedWindows > 1 && (
        <p className="text-xs text-amber-700">
          {`Este dia tinha ${savedWindows} horários cadastrados; ao salvar, fica só este.`}
        </p>
      )}
    </li>
  );
}

function TimeInput({
  label,
  invalid,
  value,
  disabled,
  onChange,
}: {
  label: string;
  invalid: boolean;
  value: string;
  disabled: boolean;
  onChange: (value: string) => void;
}) {
  return (
    <Input
      type="time"
      step={60}
      aria-label={label}
      aria-invalid={invalid ? true : undefined}
      className="w-28"
      value={value}
      disabled={disabled}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
