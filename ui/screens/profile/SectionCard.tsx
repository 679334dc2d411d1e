import type { ReactNode } from "react";
import { Button } from "../../components/Button";
import { Spinner } from "../../components/Spinner";
import type { SaveNotice } from "./useSaveNotice";

export interface SectionCardProps {
  title: string;
  editing: boolean;
  saving?: boolean;
  saveDisabled?: boolean;
  /** The outcome of the last save, shown beside the buttons (success) or under them (failure). */
  notice?: SaveNotice;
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
  notice = null,
  onEdit,
  onCancel,
  onSave,
  children,
}: SectionCardProps) {
  return (
    <section className="flex flex-col gap-4 rounded-lg border border-slate-200 bg-white p-4 sm:p-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-base font-semibold text-slate-900">{title}</h2>
        <div className="flex items-center gap-2">
          {notice?.kind === "saved" && (
            <span role="status" className="text-sm font-medium text-emerald-700">
              Salvo
            </span>
          )}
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
      {notice?.kind === "failed" && (
        <p role="alert" className="rounded-md bg-red-50 px-3 py-2 text-sm text-red-700">
          {notice.text}
        </p>
      )}
      {children}
    </section>
  );
}
