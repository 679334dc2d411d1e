import type { ReactNode } from "react";
import { cn } from "../../components/cn";

export interface ChoiceOption<T extends string> {
  value: T;
  label: string;
}

interface ChoiceProps<T extends string> {
  label: string;
  value: T;
  options: readonly ChoiceOption<T>[];
  onChange: (value: T) => void;
  disabled?: boolean;
  /** Replaces the options' labels while the choice is being saved. */
  busyText?: string | null;
}

// A row of toggle buttons; every entry stays visible so a click is one step.
export function Choice<T extends string>({
  label,
  value,
  options,
  onChange,
  disabled,
  busyText,
}: ChoiceProps<T>) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <div
        role="radiogroup"
        aria-label={label}
        aria-busy={busyText ? true : undefined}
        className="inline-flex gap-1 rounded-md bg-slate-100 p-1"
      >
        {options.map((option) => (
          <button
            key={option.value}
            type="button"
            role="radio"
            aria-checked={option.value === value}
            disabled={disabled}
            onClick={() => onChange(option.value)}
            className={cn(
              "cursor-pointer rounded-sm px-3 py-1.5 text-sm font-medium text-slate-600 disabled:cursor-not-allowed disabled:opacity-50",
              option.value === value && "bg-white text-slate-900 shadow-sm",
            )}
          >
            {option.label}
          </button>
        ))}
      </div>
      {busyText && (
        <span role="status" className="text-sm text-slate-500">
          {busyText}
        </span>
      )}
    </div>
  );
}

export type PaperWidth = 58 | 80;

const WIDTHS: readonly ChoiceOption<"80" | "58">[] = [
  { value: "80", label: "80 mm" },
  { value: "58", label: "58 mm" },
];

export function PaperWidthCard({
  note,
  width,
  onChange,
  disabled,
}: {
  note: string;
  width: PaperWidth;
  onChange: (width: PaperWidth) => void;
  disabled?: boolean;
}) {
  return (
    <Card title="Largura do papel">
      <p className="text-sm text-slate-600">{note}</p>
      <Choice
        label="Largura do papel"
        value={String(width) as "80" | "58"}
        options={WIDTHS}
        onChange={(value) => onChange(value === "58" ? 58 : 80)}
        disabled={disabled}
      />
    </Card>
  );
}

export function Card({
  title,
  children,
  className,
}: {
  title: string;
  children: ReactNode;
  className?: string;
}) {
  return (
    <section
      aria-label={title}
      className={cn("flex flex-col gap-3 rounded-lg border border-slate-200 bg-white p-4", className)}
    >
      <h3 className="text-base font-semibold text-slate-900">{title}</h3>
      {children}
    </section>
  );
}

export function Notice({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <p
      role="status"
      data-testid="notice"
      className="rounded-md border border-emerald-200 bg-emerald-50 px-3 py-2 text-sm text-emerald-900"
    >
      {text}
    </p>
  );
}
