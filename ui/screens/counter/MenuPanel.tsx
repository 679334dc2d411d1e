import { Search } from "lucide-react";
import type { Dish } from "../../api/types";
import { formatCurrency } from "../shared/format";
import { cn } from "../../components/cn";
import { Input } from "../../components/input";
import { CategoryIcon } from "../shared/CategoryIcon";
import { ALL, categoryChips, filterDishes } from "./menu";
import { needsComposer } from "./ticket";

export interface MenuPanelProps {
  offered: Dish[];
  search: string;
  onSearch(text: string): void;
  category: string;
  onCategory(id: string): void;
  onPick(dish: Dish): void;
}

function Chip({ active, label, onClick }: { active: boolean; label: string; onClick(): void }) {
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onClick}
      className={cn(
        "cursor-pointer rounded-full border px-3 py-1 text-sm whitespace-nowrap",
        active ? "border-brand bg-brand/10 text-brand" : "border-slate-300 text-slate-700 hover:bg-slate-50",
      )}
    >
      {label}
    </button>
  );
}

export function MenuPanel({ offered, search, onSearch, category, onCategory, onPick }: MenuPanelProps) {
  const shown = filterDishes(offered, search, category);
  return (
    <div className="flex min-h-0 flex-col gap-3">
      <div className="relative">
        <Search className="absolute top-3 left-3 size-4 text-slate-400" aria-hidden />
        <Input
          aria-label="Buscar no cardápio"
          placeholder="Buscar no cardápio"
          className="pl-9"
          value={search}
          onChange={(event) => onSearch(event.target.value)}
        />
      </div>
      <div className="flex gap-2 overflow-x-auto pb-1" role="group" aria-label="Categorias">
        <Chip active={category === ALL} label="Todos" onClick={() => onCategory(ALL)} />
        {categoryChips(offered).map((entry) => (
          <Chip
            key={entry.id}
            active={category === entry.id}
            label={entry.label}
            onClick={() => onCategory(entry.id)}
          />
        ))}
      </div>
      {shown.length === 0 ? (
        <p className="py-8 text-center text-sm text-slate-500">Nenhum prato disponível nesta busca.</p>
      ) : (
        <ul className="grid grid-cols-2 gap-2 overflow-y-auto sm:grid-cols-3">
          {shown.map((dish) => {
            return (
              <li key={dish.id}>
                <button
                  type="button"
                  data-testid={`dish-${dish.id}`}
                  onClick={() => onPick(dish)}
                  className="flex h-full w-full cursor-pointer flex-col items-start gap-1 rounded-md border border-slate-200 p-3 text-left hover:border-brand"
                >
                  <span className="flex w-full items-center justify-between text-slate-500">
                    <CategoryIcon id={dish.category} />
                    <span className="text-sm font-semibold text-slate-900">{formatCurrency(dish.price)}</span>
                  </span>
                  <span className="text-sm font-medium text-slate-900">{dish.name}</span>
                  <span className="text-xs text-slate-500">
                    {needsComposer(dish) ? "Toque para montar" : "Toque para adicionar"}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
