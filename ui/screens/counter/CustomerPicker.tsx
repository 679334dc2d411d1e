// "Cliente": the customer of a counter order, found as the operator types part of the name or of
// the phone. Arrows move through the matches, Enter or a click chooses, Esc closes the list.

import { useState, type KeyboardEvent } from "react";
import { UserPlus } from "lucide-react";
import type { Customer } from "../../api/types";
import { Button } from "../../components/Button";
import { cn } from "../../components/cn";
import { Input, Label } from "../../components/Input";
import { addressLine } from "./checkout";
import { searchCustomers } from "./customerSearch";

export interface CustomerFieldProps {
  customers: Customer[];
  loading: boolean;
  chosen: Customer | null;
  onChoose(whatsapp: string): void;
  onNew(): void;
}

const LIST_ID = "order-customer-list";
const optionId = (index: number) => `order-customer-option-${index}`;

export function CustomerField({ customers, loading, chosen, onChoose, onNew }: CustomerFieldProps) {
  // null: the field shows the chosen customer's name rather than a search.
  const [query, setQuery] = useState<string | null>(null);
  const [listOpen, setListOpen] = useState(false);
  const [active, setActive] = useState(0);

  // A customer chosen from outside (just registered) replaces whatever was being typed.
  const chosenKey = chosen?.whatsapp ?? "";
  const [shownKey, setShownKey] = useState(chosenKey);
  if (shownKey !== chosenKey) {
    setShownKey(chosenKey);
    if (chosenKey) setQuery(null);
  }

  const matches = searchCustomers(customers, query ?? "");
  const highlighted = Math.min(active, matches.length - 1);
  const expanded = listOpen && !loading;

  const choose = (customer: Customer) => {
    onChoose(customer.whatsapp);
    setQuery(null);
    setListOpen(false);
  };

  const type = (text: string) => {
    setQuery(text);
    setActive(0);
    setListOpen(true);
    if (chosen) onChoose("");
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (!listOpen) return setListOpen(true);
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive(Math.max(0, Math.min(matches.length - 1, highlighted + step)));
    } else if (event.key === "Enter" && expanded && highlighted >= 0 && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      choose(matches[highlighted]);
    } else if (event.key === "Escape" && listOpen) {
      setListOpen(false);
    }
  };

  return (
    <div className="relative flex flex-col gap-1.5">
      <div className="flex items-center justify-between">
        <Label htmlFor="order-customer">Cliente</Label>
        <Button type="button" variant="link" size="sm" onClick={onNew}>
          <UserPlus />
          Novo cliente
        </Button>
      </div>
      <Input
        id="order-customer"
        role="combobox"
        autoComplete="off"
        aria-autocomplete="list"
        aria-controls={LIST_ID}
        aria-expanded={expanded}
        aria-activedescendant={expanded && highlighted >= 0 ? optionId(highlighted) : undefined}
        placeholder={loading ? "Carregando clientes..." : "Buscar por nome ou telefone"}
        disabled={loading}
        value={query ?? chosen?.name.trim() ?? ""}
        onChange={(event) => type(event.target.value)}
        onClick={() => setListOpen(true)}
        onBlur={() => setListOpen(false)}
        onKeyDown={onKeyDown}
      />
      {expanded && (
        <div className="absolute top-full right-0 left-0 z-10 mt-1 max-h-64 overflow-y-auto rounded-md border border-slate-200 bg-white shadow-md">
          {matches.length === 0 ? (
            <p role="status" className="px-3 py-2 text-sm text-slate-500">
              Nenhum cliente encontrado.
            </p>
          ) : (
            <ul id={LIST_ID} role="listbox" aria-label="Clientes">
              {matches.map((customer, index) => (
                <li
                  key={customer.whatsapp}
                  id={optionId(index)}
                  role="option"
                  aria-selected={index === highlighted}
                  // Keeps the focus in the field, so the list does not close before the click.
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => choose(customer)}
                  className={cn(
                    "flex cursor-pointer justify-between gap-2 px-3 py-2 text-sm",
                    index === highlighted ? "bg-brand/10 text-brand-ink" : "text-slate-800",
                  )}
                >
                  <span className="truncate">{customer.name.trim()}</span>
                  <span className="shrink-0 text-slate-500 tabular-nums">{customer.whatsapp}</span>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {chosen && (
        <p className="text-xs text-slate-500" data-testid="customer-address">
          {addressLine(chosen)}
        </p>
      )}
    </div>
  );
}
