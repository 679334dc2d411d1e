import { useLocation } from "react-router";
import { sectionTitle } from "./sections";

/** Shown on the routes whose screens are not part of this build yet. */
export function ScreenPlaceholder() {
  const { pathname } = useLocation();
  const title = sectionTitle(pathname);
  return (
    <section className="mx-auto flex max-w-5xl flex-col gap-2 p-6" data-testid="screen-placeholder">
      <h1 className="text-2xl font-semibold text-slate-900">{title}</h1>
      <p className="text-sm text-slate-600">Esta tela ainda não está disponível nesta versão do painel.</p>
    </section>
  );
}
