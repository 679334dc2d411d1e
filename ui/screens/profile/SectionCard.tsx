import type { ReactNode } from "react";
import { Button } from "../../components/button";
import { Spinner } from "../../components/spinner";

export interface SectionCardProps {
  title: string;
  editing: boolean;
  saving?: boolean;
  saveDisabled?: boolean;
  onEdit(): void;
  onCancel(): void;
  onSave(): void;
  children: ReactNode;
}

/** A section shown read-only with "Editar", and with "Cancelar" and "Salvar" while editing. */
export function SectionCard({
  title,
  editing,
  saving = false,
  saveDisabled = false,
  onEdit,
  onCancel,
  onSave,
  children,
}: SectionCardProps) {
  return (
    <section className="flex flex-col gap-4 rounded-lg border border-slate-200 bg-white p-4 sm:p-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-base font-semibold text-slate-900">{title}</h2>
        <div className="flex gap-2">
          <Button variant="outline" disabled={saving} onClick={editing ? onCancel : onEdit}>
            {editing ? "Cancelar" : "Editar"}
          </Button>
          {editing && (
            <Button disabled={saving || saveDisabled} onClick={onSave}>
              {saving && <Spinner />}
              Salvar
            </Button>
          )}
        </div>
      </div>
      {children}
    </section>
  );
}
