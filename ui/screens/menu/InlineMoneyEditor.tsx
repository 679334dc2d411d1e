// A price or cost edited in place: confirm and cancel show while the field is in use.

import { useState } from "react";
import { Check, X } from "lucide-react";
import { toCents } from "../../api/money";
import { Button } from "../../components/button";
import { cn } from "../../components/cn";
import { Spinner } from "../../components/spinner";
import { MoneyInput } from "./MoneyInput";

export function InlineMoneyEditor({
  label,
  saved,
  onSave,
}: {
  label: string;
  saved: number;
  onSave: (value: number) => Promise<unknown>;
}) {
  const [draft, setDraft] = useState(saved);
  const [seen, setSeen] = useState(saved);
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const [saving, setSaving] = useState(false);
  if (seen !== saved) {
    setSeen(saved);
    setDraft(saved);
  }
  const changed = toCents(draft) !== toCents(saved);
  const active = hovered || focused || changed || saving;

  const confirm = async () => {
    setSaving(true);
    try {
      await onSave(draft);
    } catch (error) {
      console.warn(`[dishes] failed to save the ${label.toLowerCase()}:`, error);
      setDraft(saved);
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
        value={draft}
        disabled={saving}
        onValueChange={setDraft}
        onKeyDown={(event) => {
          if (event.key === "Enter" && changed) void confirm();
          if (event.key === "Escape") setDraft(saved);
        }}
      />
      <div className={cn("flex gap-0.5", !active && "invisible")}>
        <Button variant="ghost" size="icon-sm" disabled={!changed || saving} onClick={() => void confirm()}>
          {saving ? <Spinner /> : <Check />}
          <span className="sr-only">{`Confirmar ${label.toLowerCase()}`}</span>
        </Button>
        <Button variant="ghost" size="icon-sm" disabled={saving} onClick={() => setDraft(saved)}>
          <X />
          <span className="sr-only">{`Cancelar ${label.toLowerCase()}`}</span>
        </Button>
      </div>
    </div>
  );
}
