import { memo } from "react";
import { Input } from "../../components/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";
import { DISH_CATEGORIES } from "../shared/categories";
import { CategoryIcon } from "../shared/CategoryIcon";
import {
  FILTER_COLUMNS,
  MENU_FILTERS,
  type DishFilters,
  type FilterColumn,
  type MenuFilter,
} from "./dishListRules";

const ALL_CATEGORIES = "__all__";

type Change = (patch: Partial<DishFilters>) => void;

/**
 * The list's filters. `onChange` gets what changed and must keep its identity: each select is
 * memoised on its own value, so a key typed into the field redraws the field alone.
 */
export function DishesToolbar({
  filters,
  onChange,
  narrow,
}: {
  filters: DishFilters;
  onChange: Change;
  narrow: boolean;
}) {
  const column = FILTER_COLUMNS.find((entry) => entry.id === filters.column)!;
  return (
    <div className="flex flex-wrap items-center gap-2">
      <ColumnSelect column={filters.column} onChange={onChange} />
      <Input
        aria-label="Filtrar"
        className="w-56"
        placeholder={`Filtrar por ${column.label.toLowerCase()}...`}
        value={filters.text}
        onChange={(event) => onChange({ text: event.target.value })}
      />
      <CategorySelect category={filters.category} onChange={onChange} />
      <MenuChoice menu={filters.menu} narrow={narrow} onChange={onChange} />
    </div>
  );
}

const ColumnSelect = memo(function ColumnSelect({
  column,
  onChange,
}: {
  column: FilterColumn;
  onChange: Change;
}) {
  return (
    <div className="w-40">
      <Select value={column} onValueChange={(value) => onChange({ column: value as FilterColumn, text: "" })}>
        <SelectTrigger aria-label="Selecione uma coluna">
          <SelectValue placeholder="Selecione uma coluna" />
        </SelectTrigger>
        <SelectContent>
          {FILTER_COLUMNS.map((entry) => (
            <SelectItem key={entry.id} value={entry.id}>
              {entry.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
});

const CategorySelect = memo(function CategorySelect({
  category,
  onChange,
}: {
  category: string | null;
  onChange: Change;
}) {
  return (
    <div className="w-52">
      <Select
        value={category ?? ALL_CATEGORIES}
        onValueChange={(value) => onChange({ category: value === ALL_CATEGORIES ? null : value })}
      >
        <SelectTrigger aria-label="Categoria">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value={ALL_CATEGORIES}>Todas categorias</SelectItem>
          {DISH_CATEGORIES.map((entry) => (
            <SelectItem key={entry.id} value={entry.id}>
              <span className="flex items-center gap-2">
                <CategoryIcon id={entry.id} /> {entry.label}
              </span>
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
});

const MenuChoice = memo(function MenuChoice({
  menu,
  narrow,
  onChange,
}: {
  menu: MenuFilter;
  narrow: boolean;
  onChange: Change;
}) {
  if (narrow)
    return (
      <div className="w-44">
        <Select value={menu} onValueChange={(value) => onChange({ menu: value as MenuFilter })}>
          <SelectTrigger aria-label="Cardápio">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {MENU_FILTERS.map((entry) => (
              <SelectItem key={entry.id} value={entry.id}>
                {entry.label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
    );
  return (
    <div role="radiogroup" aria-label="Cardápio" className="flex gap-3 text-sm">
      {MENU_FILTERS.map((entry) => (
        <label key={entry.id} className="flex items-center gap-1.5">
          <input
            type="radio"
            name="menu-filter"
            checked={menu === entry.id}
            onChange={() => onChange({ menu: entry.id })}
          />
          {entry.label}
        </label>
      ))}
    </div>
  );
});
