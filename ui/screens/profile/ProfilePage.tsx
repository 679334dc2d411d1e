import { useSearchParams } from "react-router";
import { PrintingSettings } from "../../printing/settings/PrintingSettings";
import { ScreenPlaceholder } from "../frame/Placeholder";

export function ProfilePage() {
  const [params] = useSearchParams();
  if (params.get("tab") !== "printing") return <ScreenPlaceholder />;
  return (
    <section className="mx-auto flex max-w-5xl flex-col gap-4 p-6">
      <h1 className="text-2xl font-semibold text-slate-900">Impressão</h1>
      <PrintingSettings />
    </section>
  );
}
