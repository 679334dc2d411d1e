import { useState } from "react";
import { X } from "lucide-react";
import { Input } from "../../components/Input";
import { uniqueNames } from "./delivery";

interface NeighborhoodPickerProps {
  options: string[];
  selected: string[];
  disabled: boolean;
  onChange(selected: string[]): void;
}

/** Chips of the served neighbourhoods; typed text becomes one on Enter, "," or leaving the field. */
export function NeighborhoodPicker({ options, selected, disabled, onChange }: NeighborhoodPickerProps) {
  const [text, setText] = useState("");
  const add = (name: string) => {
    const next = uniqueNames([...selected, name]);
    if (next.length !== selected.length) onChange(next);
    setText("");
  };
  const filter = text.trim().toLowerCase();
  const choices = options.filter(
    (option) => !selected.includes(option) && option.toLowerCase().includes(filter),
  );

  return (
    <div className="flex flex-col gap-2">
      <ul className="flex flex-wrap gap-2" aria-label="Bairros selecionados">
        {selected.map((name) => (
          <li
            key={name}
            className="flex items-center gap-1 rounded-full bg-slate-100 px-3 py-1 text-sm text-slate-800"
          >
            {name}
            {!disabled && (
              <button
                type="button"
                aria-label={`Remover ${name}`}
                onClick={() => onChange(selected.filter((n) => n !== name))}
              >
                <X className="size-3.5" />
              </button>
            )}
          </li>
        ))}
      </ul>
      <Input
        aria-label="Buscar por bairros"
        placeholder={
          selected.length === 0
            ? "Selecione os bairros atendidos pelo seu estabelecimento"
            : "Buscar por bairros"
        }
        value={text}
        disabled={disabled}
        onChange={(event) => {
          const value = event.target.value;
          if (value.endsWith(",")) add(value.slice(0, -1));
          else setText(value);
        }}
        onKeyDown={(event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          add(text);
        }}
        onBlur={() => add(text)}
      />
      {!disabled && (
        <div className="flex flex-wrap gap-2" role="listbox" aria-label="Bairros disponíveis">
          {choices.length === 0 ? (
            <p className="text-xs text-slate-500">Nenhum bairro encontrado.</p>
          ) : (
            choices.map((option) => (
              <button
                key={option}
                type="button"
                role="option"
                aria-selected={false}
                className="rounded-full border border-slate-300 px-3 py-1 text-sm text-slate-700 hover:bg-slate-50"
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => add(option)}
              >
                {option}
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}
