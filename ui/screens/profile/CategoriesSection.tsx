import { useState } from "react";
import { X } from "lucide-react";
import { updateProfileSegments } from "../../api/profile";
import { cn } from "../../components/cn";
import { Input } from "../../components/Input";
import {
  categoriesOf,
  categoryOfCode,
  PERIODS,
  segmentsBody,
  segmentsFormFromProfile,
  selectCategories,
  togglePeriod,
  type SegmentsForm,
} from "./segments";
import { categoryOf, DISH_CATEGORIES } from "../shared/categories";
import { SectionCard } from "./SectionCard";
import { useSaveNotice } from "./useSaveNotice";
import type { SectionProps } from "./sectionProps";

const labelOf = (id: string) => categoryOf(id)?.label ?? id;

export function CategoriesSection({ restaurantId, profile, onSaved }: SectionProps) {
  const [form, setForm] = useState<SegmentsForm | null>(null);
  const [filter, setFilter] = useState("");
  const [saving, setSaving] = useState(false);
  const notice = useSaveNotice("Falha ao salvar as categorias.");
  const editing = form !== null;
  const shown = form ?? segmentsFormFromProfile(profile.segments);
  const locked = !editing || saving;
  const selected = categoriesOf(shown);
  const choose = (categories: string[]) =>
    setForm((current) => (current ? selectCategories(current, categories) : current));

  const save = async () => {
    if (form === null) return;
    setSaving(true);
    try {
      onSaved(await updateProfileSegments(restaurantId, form.codes, segmentsBody(form)));
      setForm(null);
      notice.saved();
    } catch (error) {
      console.error("Falha ao salvar as categorias", error);
      notice.failed(error);
    } finally {
      setSaving(false);
    }
  };

  const query = filter.trim().toLowerCase();
  const choices = DISH_CATEGORIES.filter(
    ({ id, label }) => !selected.includes(id) && label.toLowerCase().includes(query),
  );

  return (
    <SectionCard
      title="Quais categorias o seu estabelecimento atende?"
      editing={editing}
      saving={saving}
      notice={notice.notice}
      onEdit={() => {
        notice.clear();
        setForm(segmentsFormFromProfile(profile.segments));
      }}
      onCancel={() => {
        notice.clear();
        setForm(null);
      }}
      onSave={() => void save()}
    >
      {editing && (
        <div className="flex flex-col gap-2">
          <Input
            aria-label="Filtrar categorias"
            placeholder="Filtrar categorias..."
            value={filter}
            disabled={locked}
            onChange={(event) => setFilter(event.target.value)}
          />
          <div role="listbox" aria-label="Categorias" className="flex flex-wrap gap-2">
            {choices.length === 0 ? (
              <p className="text-xs text-slate-500">Nenhuma categoria encontrada.</p>
            ) : (
              choices.map(({ id, label }) => (
                <button
                  key={id}
                  type="button"
                  role="option"
                  aria-selected={false}
                  disabled={locked}
                  onClick={() => choose([...selected, id])}
                  className="rounded-full border border-slate-300 px-3 py-1 text-sm text-slate-700 hover:bg-slate-50"
                >
                  {label}
                </button>
              ))
            )}
          </div>
        </div>
      )}
      {shown.codes.length === 0 ? (
        <p className="text-sm text-slate-500">Nenhuma categoria selecionada.</p>
      ) : (
        <ul className="grid gap-3 sm:grid-cols-2">
          {shown.codes.map((code) => {
            const id = categoryOfCode(code) ?? code;
            return (
              <li
                key={code}
                className="flex flex-col gap-2 rounded-md border border-slate-200 p-3"
                data-testid={`segment-${id}`}
              >
                <div className="flex items-center justify-between">
                  <span className="text-sm font-medium text-slate-900">{labelOf(id)}</span>
                  {editing && (
                    <button
                      type="button"
                      aria-label={`Remover ${labelOf(id)}`}
                      disabled={locked}
                      onClick={() => choose(selected.filter((c) => c !== id))}
                    >
                      <X className="size-4" />
                    </button>
                  )}
                </div>
                <div className="flex gap-2">
                  {PERIODS.map(([period, label]) => {
                    const on = (shown.periods[code] ?? []).includes(period);
                    return (
                      <button
                        key={period}
                        type="button"
                        aria-pressed={on}
                        disabled={locked}
                        onClick={() =>
                          setForm((current) => (current ? togglePeriod(current, code, period) : current))
                        }
                        className={cn(
                          "rounded-md border px-2 py-1 text-xs disabled:opacity-70",
                          on ? "border-brand bg-brand/10" : "border-slate-300 text-slate-500",
                        )}
                      >
                        {label}
                      </button>
                    );
                  })}
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </SectionCard>
  );
}
