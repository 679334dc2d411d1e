import { useEffect, useState, type KeyboardEvent } from "react";
import { Search } from "lucide-react";
import type { Dish } from "../../api/types";
import { formatCurrency } from "../shared/format";
import { cn } from "../../components/cn";
import { ErrorPanel } from "../../components/ErrorPanel";
import { Input } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import { CategoryIcon } from "../shared/CategoryIcon";
import { useDishes } from "../menu/DishesProvider";
import { ALL, categoryChips, filterDishes, offeredDishes } from "./menu";
import { needsComposer } from "./orderLines";

export interface MenuPanelProps {
  search: string;
  onSearch(text: string): void;
  category: string;
  onCategory(id: string): void;
  onPick(dish: Dish): void;
}

const tileId = (dish: Dish) => `dish-tile-${dish.id}`;

function Chip({ active, label, onClick }: { active: boolean; label: string; onClick(): void }) {
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onClick}
      className={cn(
        "cursor-pointer rounded-full border px-3 py-1 text-sm whitespace-nowrap",
        active
          ? "border-brand bg-brand/10 text-brand-ink"
          : "border-slate-300 text-slate-700 hover:bg-slate-50",
      )}
    >
      {label}
    </button>
  );
}

function Tiles({
  shown,
  highlighted,
  onPick,
}: {
  shown: Dish[];
  highlighted: number;
  onPick(dish: Dish): void;
}) {
  return (
    <ul className="grid min-h-0 grid-cols-2 gap-2 overflow-y-auto p-0.5 sm:grid-cols-3">
      {shown.map((dish, index) => (
        <li key={dish.id} className="min-w-0">
          <button
            type="button"
            id={tileId(dish)}
            data-testid={`dish-${dish.id}`}
            onClick={() => onPick(dish)}
            className={cn(
              "flex h-full w-full min-w-0 cursor-pointer flex-col items-start gap-1 rounded-md border border-slate-200 p-3 text-left break-words hover:border-brand",
              index === highlighted && "border-brand ring-2 ring-brand/30",
            )}
          >
            <span className="flex w-full items-center justify-between gap-2 text-slate-500">
              <CategoryIcon id={dish.category} />
              <span className="text-sm font-semibold whitespace-nowrap text-slate-900">
                {formatCurrency(dish.price)}
              </span>
            </span>
            <span className="w-full text-sm font-medium text-slate-900">{dish.name}</span>
            <span className="text-xs text-slate-500">
              {needsComposer(dish) ? "Toque para montar" : "Toque para adicionar"}
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}

/**
 * The dishes of the counter. The search takes the focus: arrows move the highlight over the tiles
 * and Enter picks the highlighted dish, so a ticket can be typed without the mouse.
 */
export function MenuPanel({ search, onSearch, category, onCategory, onPick }: MenuPanelProps) {
  const { dishes, isLoading, errorMessage, reload } = useDishes();
  const [active, setActive] = useState(0);
  const offered = offeredDishes(dishes);
  const ready = !isLoading && errorMessage === null;
  const shown = ready ? filterDishes(offered, search, category) : [];
  const highlighted = shown.length === 0 ? -1 : Math.min(active, shown.length - 1);
  const highlightedId = highlighted >= 0 ? tileId(shown[highlighted]) : undefined;

  useEffect(() => {
    if (highlightedId) document.getElementById(highlightedId)?.scrollIntoView?.({ block: "nearest" });
  }, [highlightedId]);

  const choose = (id: string) => {
    setActive(0);
    onCategory(id);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive(Math.max(0, Math.min(shown.length - 1, highlighted + step)));
    } else if (event.key === "Enter" && !event.ctrlKey && !event.metaKey && highlighted >= 0) {
      event.preventDefault();
      onPick(shown[highlighted]);
    }
  };

  let body;
  if (isLoading)
    body = (
      <div className="flex justify-center py-8">
        <Spinner className="size-6" label="Carregando pratos" />
      </div>
    );
  else if (errorMessage !== null)
    body = (
      <ErrorPanel title="Não foi possível carregar os pratos" description={errorMessage} onRetry={reload} />
    );
  else if (offered.length === 0)
    body = <p className="py-8 text-center text-sm text-slate-500">Nenhum prato à venda no cardápio agora.</p>;
  else if (shown.length === 0)
    body = <p className="py-8 text-center text-sm text-slate-500">Nenhum prato disponível nesta busca.</p>;
  else body = <Tiles shown={shown} highlighted={highlighted} onPick={onPick} />;

  return (
    <div className="flex min-h-0 min-w-0 flex-col gap-3">
      <div className="relative">
        <Search className="absolute top-3 left-3 size-4 text-slate-400" aria-hidden />
        <Input
          aria-label="Buscar no cardápio"
          placeholder="Buscar no cardápio"
          title="Setas escolhem o prato, Enter adiciona"
          className="pl-9"
          // Every opening, and every return from the composer, starts here.
          autoFocus
          value={search}
          aria-activedescendant={highlightedId}
          onKeyDown={onKeyDown}
          onChange={(event) => {
            setActive(0);
            onSearch(event.target.value);
          }}
        />
      </div>
      {ready && offered.length > 0 && (
        // Wrapping: in one scrolling row the last chips hid past the dialog's edge.
        <div className="flex flex-wrap gap-2" role="group" aria-label="Categorias">
          <Chip active={category === ALL} label="Todos" onClick={() => choose(ALL)} />
          {categoryChips(offered).map((entry) => (
            <Chip
              key={entry.id}
              active={category === entry.id}
              label={entry.label}
              onClick={() => choose(entry.id)}
            />
          ))}
        </div>
      )}
      {body}
    </div>
  );
}
