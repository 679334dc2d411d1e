import type { ReactNode } from "react";
import { Plus } from "lucide-react";
import { Button } from "../../components/button";

/** Heading, hint, "Adicionar grupo" and the empty text shared by both group editors. */
export function GroupsSection({
  heading,
  hint,
  empty,
  count,
  onAdd,
  children,
}: {
  heading: string;
  hint: string;
  empty: string;
  count: number;
  onAdd: () => void;
  children: ReactNode;
}) {
  return (
    <section className="flex flex-col gap-3">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h3 className="font-semibold text-slate-900">{heading}</h3>
          <p className="text-xs text-slate-500">{hint}</p>
        </div>
        <Button variant="outline" size="sm" onClick={onAdd}>
          <Plus /> Adicionar grupo
        </Button>
      </div>
      {count === 0 ? <p className="text-sm text-slate-500">{empty}</p> : children}
    </section>
  );
}
