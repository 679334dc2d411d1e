// The dish list: filters, a table on wide windows and cards up to 767 px, and pages.

import { memo, useCallback, useDeferredValue, useMemo, useState } from "react";
import type { Dish } from "../../api/types";
import { Badge } from "../../components/Badge";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../components/Table";
import { CategoryIcon } from "../shared/CategoryIcon";
import { categoryOf } from "../shared/categories";
import { DeleteDishButton } from "./DeleteDishDialog";
import { filterIndexed, grossMargin, indexDishes, pageOf, type DishFilters } from "./dishListRules";
import { useDishes } from "./DishesProvider";
import { Pager } from "../shared/Pager";
import { DishesToolbar } from "./DishesToolbar";
import { MenuSwitch, PauseSwitch } from "./DishSwitches";
import { EditDishButton } from "./EditDishDialog";
import { InlineMoneyEditor } from "./InlineMoneyEditor";
import { NARROW_QUERY, useMediaQuery } from "../shared/useMediaQuery";

const NO_FILTERS: DishFilters = { column: "name", text: "", category: null, menu: "all" };

interface View {
  filters: DishFilters;
  page: number;
  pageSize: number;
}

export function DishesTable({ dishes }: { dishes: Dish[] }) {
  const narrow = useMediaQuery(NARROW_QUERY);
  const [view, setView] = useState<View>({ filters: NO_FILTERS, page: 1, pageSize: 10 });
  // The filter field follows each key at once; the list follows when React has time for it, so
  // typing never waits for the rows.
  const listed = useDeferredValue(view);
  const index = useMemo(() => indexDishes(dishes), [dishes]);
  const shown = useMemo(() => filterIndexed(index, listed.filters), [index, listed.filters]);
  const { current, pages, rows } = useMemo(
    () => pageOf(shown, listed.page, listed.pageSize),
    [shown, listed.page, listed.pageSize],
  );

  // Stable, so that the memoised toolbar parts and pager redraw only for their own values.
  const changeFilters = useCallback(
    (patch: Partial<DishFilters>) => setView((v) => ({ ...v, filters: { ...v.filters, ...patch }, page: 1 })),
    [],
  );
  const choosePage = useCallback((page: number) => setView((v) => ({ ...v, page })), []);
  const choosePageSize = useCallback((pageSize: number) => setView((v) => ({ ...v, pageSize, page: 1 })), []);
  const summary = useMemo(
    () => <span data-testid="dishes-footer">{`${dishes.length} prato(s) cadastrados.`}</span>,
    [dishes.length],
  );

  return (
    <div className="flex flex-col gap-4" data-testid="dishes-table">
      <DishesToolbar filters={view.filters} narrow={narrow} onChange={changeFilters} />
      <DishRows rows={rows} narrow={narrow} />
      <Pager
        summary={summary}
        sizeLabel="Pratos por página"
        page={current}
        pages={pages}
        pageSize={view.pageSize}
        wide={!narrow}
        onPage={choosePage}
        onPageSize={choosePageSize}
      />
    </div>
  );
}

const HEADINGS = ["ID", "Nome", "Categoria", "Preço", "Custo", "Margem Bruta", "No Cardápio", "Pausar hoje"];

/** The shown page; it redraws when the page's dishes change, not on every key of the filter. */
const DishRows = memo(function DishRows({ rows, narrow }: { rows: readonly Dish[]; narrow: boolean }) {
  if (rows.length === 0)
    return (
      <p className="rounded-md border border-dashed border-slate-300 p-8 text-center text-sm text-slate-500">
        Adicione pratos.
      </p>
    );
  if (narrow)
    return (
      <div className="grid gap-3">
        {rows.map((dish) => (
          <DishCard key={dish.id} dish={dish} />
        ))}
      </div>
    );
  return (
    <Table>
      <TableHeader>
        <TableRow>
          <TableHead className="w-10" />
          {HEADINGS.map((heading) => (
            <TableHead key={heading}>{heading}</TableHead>
          ))}
          <TableHead className="w-10" />
        </TableRow>
      </TableHeader>
      <TableBody>
        {rows.map((dish) => (
          <DishRow key={dish.id} dish={dish} />
        ))}
      </TableBody>
    </Table>
  );
});

function DishName({ dish }: { dish: Dish }) {
  return (
    <span className="flex items-center gap-2 font-medium">
      {dish.name}
      {dish.status === "draft" && <Badge variant="warning">Rascunho</Badge>}
    </span>
  );
}

function DishCategory({ dish }: { dish: Dish }) {
  const category = categoryOf(dish.category);
  return (
    <span className="flex items-center gap-1.5">
      <CategoryIcon id={dish.category} /> {category?.label ?? dish.category}
    </span>
  );
}

function useMoneySavers(dish: Dish) {
  const { updateDish } = useDishes();
  return {
    price: (price: number) => updateDish(dish.id, { price }),
    cost: (cost: number) => updateDish(dish.id, { cost }),
  };
}

const DishRow = memo(function DishRow({ dish }: { dish: Dish }) {
  const save = useMoneySavers(dish);
  return (
    <TableRow data-dish-id={dish.id}>
      <TableCell>
        <EditDishButton dish={dish} />
      </TableCell>
      <TableCell className="font-mono text-xs">{dish.id.slice(0, 8)}</TableCell>
      <TableCell>
        <DishName dish={dish} />
      </TableCell>
      <TableCell>
        <DishCategory dish={dish} />
      </TableCell>
      <TableCell>
        <InlineMoneyEditor label="Preço" saved={dish.price} onSave={save.price} askOnZero />
      </TableCell>
      <TableCell>
        <InlineMoneyEditor label="Custo" saved={dish.cost} onSave={save.cost} />
      </TableCell>
      <TableCell>{grossMargin(dish.price, dish.cost)}</TableCell>
      <TableCell>
        <MenuSwitch dish={dish} />
      </TableCell>
      <TableCell>
        <PauseSwitch dish={dish} />
      </TableCell>
      <TableCell>
        <DeleteDishButton dish={dish} />
      </TableCell>
    </TableRow>
  );
});

const DishCard = memo(function DishCard({ dish }: { dish: Dish }) {
  const save = useMoneySavers(dish);
  return (
    <article
      data-dish-id={dish.id}
      className="flex flex-col gap-2 rounded-lg border border-slate-200 bg-white p-3"
    >
      <div className="flex items-center justify-between gap-2">
        <div className="flex flex-col">
          <DishName dish={dish} />
          <span className="font-mono text-xs text-slate-500">{dish.id.slice(0, 8)}</span>
        </div>
        <div className="flex">
          <EditDishButton dish={dish} />
          <DeleteDishButton dish={dish} />
        </div>
      </div>
      <DishCategory dish={dish} />
      <div className="grid grid-cols-2 gap-2 text-sm">
        <span>Preço</span>
        <InlineMoneyEditor label="Preço" saved={dish.price} onSave={save.price} askOnZero />
        <span>Custo</span>
        <InlineMoneyEditor label="Custo" saved={dish.cost} onSave={save.cost} />
        <span>Margem</span>
        <span>{grossMargin(dish.price, dish.cost)}</span>
        <span>No Cardápio</span>
        <MenuSwitch dish={dish} />
        <span>Pausar hoje</span>
        <PauseSwitch dish={dish} />
      </div>
    </article>
  );
});
