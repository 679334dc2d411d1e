import { Input } from "../../components/input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/select";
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

export function DishesToolbar({
  filters,
  onChange,
  narrow,
}: {
  filters: DishFilters;
  onChange: (next: DishFilters) => void;
  narrow: boolean;
}) {
  const column = FILTER_COLUMNS.find((entry) => entry.id === filters.column)!;
  return (
    <div className="flex flex-wrap items-center gap-2">
      <div className="w-40">
        <Select
          value={filters.column}
          onValueChange={(value) => onChange({ ...filters, column: value as FilterColumn, text: "" })}
        >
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
      <Input
        aria-label="Filtrar"
        className="w-56"
        placeholder={`Filtrar por ${column.label.toLowerCase()}...`}
        value={filters.text}
        onChange={(event) => onChange({ ...filters, text: event.target.value })}
      />
      <div className="w-52">
        <Select
          value={filters.category ?? ALL_CATEGORIES}
          onValueChange={(value) =>
            onChange({ ...filters, category: value === ALL_CATEGORIES ? null : value })
          }
        >
          <SelectTrigger aria-label="Categoria">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            <SelectItem value={ALL_CATEGORIES}>Todas categorias</SelectItem>
            {DISH_CATEGORIES.map((category) => (
              <SelectItem key={category.id} value={category.id}>
                <span className="flex items-center gap-2">
                  <CategoryIcon id={category.id} /> {category.label}
                </span>
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      {narrow ? (
        <div className="w-44">
          <Select
            value={filters.menu}
            onValueChange={(value) => onChange({ ...filters, menu: value as MenuFilter })}
          >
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
      ) : (
        <div role="radiogroup" aria-label="Cardápio" className="flex gap-3 text-sm">
          {MENU_FILTERS.map((entry) => (
            <label key={entry.id} className="flex items-center gap-1.5">
              <input
                type="radio"
                name="menu-filter"
                checked={filters.menu === entry.id}
                onChange={() => onChange({ ...filters, menu: entry.id })}
              />
              {entry.label}
            </label>
          ))}
        </div>
      )}
    </div>
  );
}
