import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from "lucide-react";
import { Button } from "../../components/button";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/select";
import { PAGE_SIZES } from "./dishListRules";

export function DishesPager({
  count,
  page,
  pages,
  pageSize,
  wide,
  onPage,
  onPageSize,
}: {
  count: number;
  page: number;
  pages: number;
  pageSize: number;
  wide: boolean;
  onPage: (page: number) => void;
  onPageSize: (size: number) => void;
}) {
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 text-sm text-slate-600">
      <span data-testid="dishes-footer">{`${count} prato(s) cadastrados.`}</span>
      <div className="flex items-center gap-2">
        <span>Pratos por página</span>
        <div className="w-20">
          <Select value={String(pageSize)} onValueChange={(value) => onPageSize(Number(value))}>
            <SelectTrigger aria-label="Pratos por página" className="h-8">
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
}
