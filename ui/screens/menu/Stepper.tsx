import { useId } from "react";
import { Input, Label } from "../../components/input";
import type { StepperRange } from "./addonLimits";

/** A whole-number field held inside its range; the owner may still refuse the value. */
export function Stepper({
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
  return (
    <div className="flex w-24 flex-col gap-1">
      <Label htmlFor={id}>{label}</Label>
      <Input
        id={id}
        type="number"
        step={1}
        min={range.min}
        max={range.max}
        value={value}
        onChange={(event) => {
          const typed = Math.trunc(Number(event.target.value));
          if (!Number.isFinite(typed)) return;
          const next = Math.min(range.max, Math.max(range.min, typed));
          if (next !== value) onChange(next);
        }}
      />
    </div>
  );
}
