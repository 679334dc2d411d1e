// Ingredients of a dish: a sortable table (cards on narrow windows) with selection, marks for
// removal that take effect on saving, and counters of what will be saved.

import { useState, type ReactNode } from "react";
import { Plus, Trash2, Undo2 } from "lucide-react";
import { Button } from "../../components/Button";
import { Checkbox } from "../../components/Checkbox";
import { cn } from "../../components/cn";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../components/Table";
import { newIngredient, type EditIngredient } from "./draft";
import { EntryPhoto } from "./EntryFields";
import {
  IngredientAmount,
  IngredientName,
  IngredientPrice,
  IngredientSwitches,
  IngredientUnit,
  MarkButton,
  YesNo,
  type IngredientPatch,
} from "./IngredientFields";
import { ingredientCounters, liveMarks, undoMarks } from "./ingredientMarks";
import { SortableItem, SortableList } from "./SortableList";
import { useLatest } from "./useLatest";
import { NARROW_QUERY, useMediaQuery } from "../shared/useMediaQuery";

export interface IngredientEditorProps {
  ingredients: EditIngredient[];
  onChange: (next: EditIngredient[]) => void;
  marked: ReadonlySet<string>;
  onMarkedChange: (next: Set<string>) => void;
}

const HEADINGS = [
  "Foto",
  "Nome",
  "Obrigatório",
  "Qtd.",
  "Unidade",
  "Adicional",
  "No Cardápio",
  "Pausar hoje",
  "Preço",
];

export function IngredientEditor({
  ingredients,
  onChange,
  marked: rawMarks,
  onMarkedChange,
}: IngredientEditorProps) {
  const narrow = useMediaQuery(NARROW_QUERY);
  const latest = useLatest(ingredients);
  const [rawSelected, setSelected] = useState<Set<string>>(new Set());
  const marked = liveMarks(ingredients, rawMarks);
  const selected = liveMarks(ingredients, rawSelected);
  const counters = ingredientCounters(ingredients, marked);

  const update = (id: string, next: EditIngredient) =>
    onChange(latest.current.map((entry) => (entry.id === id ? next : entry)));
  const patchOf =
    (id: string): IngredientPatch =>
    (patch) => {
      const entry = latest.current.find((item) => item.id === id);
      if (entry) update(id, { ...entry, ...patch });
    };
  const toggleMark = (id: string) => {
    const next = new Set(marked);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    onMarkedChange(next);
  };
  const toggleSelected = (id: string, on: boolean) => {
    const next = new Set(selected);
    if (on) next.add(id);
    else next.delete(id);
    setSelected(next);
  };
  const rowProps = (entry: EditIngredient) => ({
    entry,
    marked: marked.has(entry.id),
    selected: selected.has(entry.id),
    patch: patchOf(entry.id),
    onSelect: (on: boolean) => toggleSelected(entry.id, on),
    onToggleMark: () => toggleMark(entry.id),
    photo: (
      <EntryPhoto
        entry={entry}
        current={() => latest.current.find((item) => item.id === entry.id) ?? null}
        update={update}
      />
    ),
  });

  return (
    <section className="flex flex-col gap-3" data-testid="ingredients-editor">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div className="flex flex-wrap gap-3 text-sm text-slate-600">
          <span>{`${counters.total} Itens totais`}</span>
          <span>{`${counters.mandatory} Obrigatórios`}</span>
          <span>{`${counters.additional} Adicionais`}</span>
          {counters.removals > 0 && (
            <span className="text-red-600">{`${counters.removals} remoção(ões) ao salvar`}</span>
          )}
        </div>
        <div className="flex gap-2">
          <Button variant="outline" size="sm" onClick={() => onChange([...latest.current, newIngredient()])}>
            <Plus /> Adicionar
          </Button>
          {marked.size > 0 && (
            <Button variant="outline" size="sm" onClick={() => onMarkedChange(undoMarks(marked, selected))}>
              <Undo2 /> Desfazer
            </Button>
          )}
          <Button
            variant="outline"
            size="sm"
            disabled={selected.size === 0}
            onClick={() => {
              onMarkedChange(new Set([...marked, ...selected]));
              setSelected(new Set());
            }}
          >
            <Trash2 /> Remover
          </Button>
        </div>
      </div>
      {ingredients.length === 0 ? (
        <p className="text-sm text-slate-500">Adicione ingredientes ou itens.</p>
      ) : (
        <SortableList items={ingredients} onReorder={onChange}>
          {narrow ? (
            <div className="flex flex-col gap-2">
              {ingredients.map((entry) => (
                <IngredientCard key={entry.id} {...rowProps(entry)} />
              ))}
            </div>
          ) : (
            <Table>
              <TableHeader>
                <TableRow>
                  <TableHead className="w-8" />
                  <TableHead className="w-8">
                    <Checkbox
                      aria-label="Select all"
                      checked={selected.size > 0 && selected.size === ingredients.length}
                      onCheckedChange={(on) =>
                        setSelected(on === true ? new Set(ingredients.map((entry) => entry.id)) : new Set())
                      }
                    />
                  </TableHead>
                  {HEADINGS.map((heading) => (
                    <TableHead key={heading}>{heading}</TableHead>
                  ))}
                  <TableHead />
                </TableRow>
              </TableHeader>
              <TableBody>
                {ingredients.map((entry) => (
                  <IngredientRow key={entry.id} {...rowProps(entry)} />
                ))}
              </TableBody>
            </Table>
          )}
        </SortableList>
      )}
    </section>
  );
}

interface RowProps {
  entry: EditIngredient;
  marked: boolean;
  selected: boolean;
  patch: IngredientPatch;
  onSelect: (on: boolean) => void;
  onToggleMark: () => void;
  photo: ReactNode;
}

function IngredientRow({ entry, marked, selected, patch, onSelect, onToggleMark, photo }: RowProps) {
  return (
    <SortableItem id={entry.id}>
      {({ handle, setNodeRef, style }) => (
        <TableRow
          ref={setNodeRef}
          style={style}
          data-state={selected ? "selected" : undefined}
          data-marked={marked || undefined}
          className={cn(marked && "bg-red-50 opacity-60")}
        >
          <TableCell>{handle}</TableCell>
          <TableCell>
            <Checkbox
              aria-label="Select row"
              checked={selected}
              onCheckedChange={(on) => onSelect(on === true)}
            />
          </TableCell>
          <TableCell>{photo}</TableCell>
          <TableCell>
            <IngredientName entry={entry} patch={patch} />
          </TableCell>
          <TableCell>
            <YesNo
              label="Obrigatório"
              value={entry.mandatory}
              onChange={(mandatory) => patch({ mandatory })}
            />
          </TableCell>
          <TableCell>
            <IngredientAmount entry={entry} patch={patch} />
          </TableCell>
          <TableCell>
            <IngredientUnit entry={entry} patch={patch} />
          </TableCell>
          <TableCell>
            <YesNo label="Adicional" value={entry.adicional} onChange={(adicional) => patch({ adicional })} />
          </TableCell>
          <TableCell colSpan={2}>
            <IngredientSwitches entry={entry} patch={patch} />
          </TableCell>
          <TableCell>
            <IngredientPrice entry={entry} patch={patch} />
          </TableCell>
          <TableCell>
            <MarkButton marked={marked} onToggle={onToggleMark} />
          </TableCell>
        </TableRow>
      )}
    </SortableItem>
  );
}

function IngredientCard({ entry, marked, selected, patch, onSelect, onToggleMark, photo }: RowProps) {
  return (
    <SortableItem id={entry.id}>
      {({ handle, setNodeRef, style }) => (
        <div
          ref={setNodeRef}
          style={style}
          data-marked={marked || undefined}
          className={cn(
            "flex flex-col gap-2 rounded-md border border-slate-200 p-3",
            marked && "bg-red-50 opacity-60",
          )}
        >
          <div className="flex items-center gap-2">
            {handle}
            <Checkbox
              aria-label="Select row"
              checked={selected}
              onCheckedChange={(on) => onSelect(on === true)}
            />
            {photo}
            <IngredientName entry={entry} patch={patch} />
            <MarkButton marked={marked} onToggle={onToggleMark} />
          </div>
          <div className="flex flex-wrap items-center gap-2 text-sm">
            <span>Obrigatório</span>
            <YesNo
              label="Obrigatório"
              value={entry.mandatory}
              onChange={(mandatory) => patch({ mandatory })}
            />
            <span>Adicional</span>
            <YesNo label="Adicional" value={entry.adicional} onChange={(adicional) => patch({ adicional })} />
            <IngredientAmount entry={entry} patch={patch} />
            <IngredientUnit entry={entry} patch={patch} />
            <IngredientPrice entry={entry} patch={patch} />
          </div>
          <IngredientSwitches entry={entry} patch={patch} />
        </div>
      )}
    </SortableItem>
  );
}
