// A price or cost edited in place: confirm and cancel show while the field is in use.

import { useState } from "react";
import { Check, X } from "lucide-react";
import { fromCents } from "../../api/money";
import { Button } from "../../components/button";
import { cn } from "../../components/cn";
import { Spinner } from "../../components/spinner";
import { MoneyInput } from "../shared/MoneyInput";
import { centsOf } from "../shared/money";

export function InlineMoneyEditor({
  label,
  saved,
  onSave,
}: {
  label: string;
  saved: number;
  onSave: (value: number) => Promise<unknown>;
}) {
  const savedCents = centsOf(saved);
  const [draft, setDraft] = useState(savedCents);
  const [seen, setSeen] = useState(saved);
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const [saving, setSaving] = useState(false);
  if (seen !== saved) {
    setSeen(saved);
    setDraft(savedCents);
  }
  const changed = draft !== savedCents;
  const active = hovered || focused || changed || saving;

  const confirm = async () => {
    setSaving(true);
    try {
      await onSave(fromCents(draft));
    } catch (error) {
      console.warn(`[dishes] failed to save the ${label.toLowerCase()}:`, error);
      setDraft(savedCents);
    } finally {
      setSaving(false);
    }
  };

  return (
    <div
      className="flex items-center gap-1"
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
    >
      <MoneyInput
        aria-label={label}
        className="h-8 w-28"
        cents={draft}
        disabled={saving}
        onCents={setDraft}
        onKeyDown={(event) => {
          if (event.key === "Enter" && changed) void confirm();
          if (event.key === "Escape") setDraft(savedCents);
        }}
      />
      <div className={cn("flex gap-0.5", !active && "invisible")}>
        <Button variant="ghost" size="icon-sm" disabled={!changed || saving} onClick={() => void confirm()}>
          {saving ? <Spinner /> : <Check />}
          <span className="sr-only">{`Confirmar ${label.toLowerCase()}`}</span>
        </Button>
        <Button variant="ghost" size="icon-sm" disabled={saving} onClick={() => setDraft(savedCents)}>
          <X />
          <span className="sr-only">{`Cancelar ${label.toLowerCase()}`}</span>
        </Button>
      </div>
    </div>
  );
}
