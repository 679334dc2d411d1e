import { useId, useState } from "react";
import { Input, Label } from "../../components/Input";
import type { StepperRange } from "./addonLimits";

/**
 * A whole-number field held inside its range; the owner may still refuse the value. The typed text
 * is committed on leaving the field (or Enter), not per keystroke: typing 12 must not pass through 1,
 * which the owner's limit checks would judge on its own.
 */
export function LimitStepper({
  label,
  value,
  range,
  onChange,
}: {
  label: string;
  value: number;
  range: StepperRange;
  onChange: (value: number) => void;
}) {
  const id = useId();
  const [draft, setDraft] = useState<string | null>(null);
  const commit = () => {
    if (draft === null) return;
    setDraft(null);
    const typed = Math.trunc(Number(draft));
    if (draft.trim() === "" || !Number.isFinite(typed)) return;
    const next = Math.min(range.max, Math.max(range.min, typed));
    if (next !== value) onChange(next);
  };
  return (
    <div className="flex w-24 flex-col gap-1">
      <Label htmlFor={id}>{label}</Label>
      <Input
        id={id}
        type="number"
        step={1}
        min={range.min}
        max={range.max}
        value={draft ?? value}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") commit();
          if (event.key === "Escape") setDraft(null);
        }}
      />
    </div>
  );
}
