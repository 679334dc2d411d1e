// The footer of a paged list: what the list holds (optional), rows per page and the page buttons.

import { memo, type ReactNode } from "react";
import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from "lucide-react";
import { Button } from "../../components/Button";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";

export const PAGE_SIZES = [5, 10, 15, 20, 25] as const;

/** Memoised: a list that keeps its callbacks stable does not redraw its pager on every key. */
export const Pager = memo(function Pager({
  summary,
  sizeLabel,
  page,
  pages,
  pageSize,
  wide,
  onPage,
  onPageSize,
}: {
  summary?: ReactNode;
  /** Names the rows, as in "Pratos por página". */
  sizeLabel: string;
  page: number;
  pages: number;
  pageSize: number;
  wide: boolean;
  onPage: (page: number) => void;
  onPageSize: (size: number) => void;
}) {
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 text-sm text-slate-600">
      {summary}
      <div className="flex items-center gap-2">
        <span>{sizeLabel}</span>
        <div className="w-20">
          <Select value={String(pageSize)} onValueChange={(value) => onPageSize(Number(value))}>
            <SelectTrigger aria-label={sizeLabel} className="h-8">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {PAGE_SIZES.map((size) => (
                <SelectItem key={size} value={String(size)}>
                  {size}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
      </div>
      <div className="flex items-center gap-1">
        <span className="mr-2">{`Página ${page} de ${pages}`}</span>
        {wide && (
          <Button variant="outline" size="icon-sm" disabled={page <= 1} onClick={() => onPage(1)}>
            <ChevronsLeft />
            <span className="sr-only">Ir para a primeira página</span>
          </Button>
        )}
        <Button variant="outline" size="icon-sm" disabled={page <= 1} onClick={() => onPage(page - 1)}>
          <ChevronLeft />
          <span className="sr-only">Página anterior</span>
        </Button>
        <Button variant="outline" size="icon-sm" disabled={page >= pages} onClick={() => onPage(page + 1)}>
          <ChevronRight />
          <span className="sr-only">Próxima página</span>
        </Button>
        {wide && (
          <Button variant="outline" size="icon-sm" disabled={page >= pages} onClick={() => onPage(pages)}>
            <ChevronsRight />
            <span className="sr-only">Ir para a última página</span>
          </Button>
        )}
      </div>
    </div>
  );
});
