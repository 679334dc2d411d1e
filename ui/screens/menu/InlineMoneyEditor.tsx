// A price or cost edited in place: confirm and cancel show while the field is in use.

import { useState } from "react";
import { Check, X } from "lucide-react";
import { fromCents } from "../../api/money";
import { Button } from "../../components/Button";
import { cn } from "../../components/cn";
import { Spinner } from "../../components/Spinner";
import { MoneyInput } from "../shared/MoneyInput";
import { centsOf } from "../shared/money";
import { ZeroPriceConfirm } from "./ZeroPriceConfirm";

export function InlineMoneyEditor({
  label,
  saved,
  onSave,
  askOnZero = false,
}: {
  label: string;
  saved: number;
  onSave: (value: number) => Promise<unknown>;
  /** A list price set to zero asks "Preço zerado" first, as the dish form does. */
  askOnZero?: boolean;
}) {
  const savedCents = centsOf(saved);
  const [draft, setDraft] = useState(savedCents);
  const [seen, setSeen] = useState(saved);
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const [saving, setSaving] = useState(false);
  const [asking, setAsking] = useState(false);
  if (seen !== saved) {
    setSeen(saved);
    setDraft(savedCents);
  }
  const changed = draft !== savedCents;
  const active = hovered || focused || changed || saving;

  const store = async () => {
    setAsking(false);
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

  const confirm = async () => {
    if (askOnZero && draft === 0) setAsking(true);
    else await store();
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
          if (event.key === "Enter" && changed) {
            // The question takes the focus at once: the same Enter must not answer it.
            event.preventDefault();
            void confirm();
          }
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
      {/* Mounted only while it asks: every row of the list has two editors. */}
      {asking && <ZeroPriceConfirm open onConfirm={() => void store()} onCancel={() => setAsking(false)} />}
    </div>
  );
}
