import { useSearchParams } from "react-router";
import { ErrorPanel } from "../../components/ErrorPanel";
import { Spinner } from "../../components/Spinner";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "../../components/Tabs";
import type { RestaurantProfile } from "../../api/types";
import { PrintingSettings } from "../../printing/settings/PrintingSettings";
import { DISH_CATEGORIES } from "../shared/categories";
import { PROFILE_TABS, queryForTab, tabFromQuery, type ProfileTabId } from "./tabs";
import { useProfileLoad } from "./useProfileLoad";
import { ProfileSections } from "./Sections";

export function ProfilePage() {
  const [params, setParams] = useSearchParams();
  const active = tabFromQuery(params.get("tab"));
  const load = useProfileLoad();
  const choose = (tab: string) => setParams(queryForTab(params, tab as ProfileTabId), { replace: true });

  return (
    <div className="mx-auto flex w-full max-w-5xl flex-col gap-4 p-3 sm:p-6" data-testid="profile-page">
      <div>
        <h1 className="text-xl font-semibold text-slate-900">Loja</h1>
        <p className="text-sm text-slate-600">Atualize as informações da sua loja visíveis ao cliente.</p>
      </div>
      <Tabs value={active} onValueChange={choose}>
        <TabsList className="flex h-auto w-full flex-wrap justify-start">
          {PROFILE_TABS.map((tab) => (
            <TabsTrigger
              key={tab.id}
              value={tab.id}
              aria-label={tab.label}
              data-testid={`profile-tab-${tab.id}`}
            >
              <span className="sm:hidden">{tab.short}</span>
              <span className="hidden sm:inline">{tab.label}</span>
            </TabsTrigger>
          ))}
        </TabsList>
        <TabsContent value="printing">
          <PrintingSettings categories={DISH_CATEGORIES} />
        </TabsContent>
        {active !== "printing" && (
          <TabsContent value={active}>
            <ProfileBody load={load} tab={active} />
          </TabsContent>
        )}
      </Tabs>
    </div>
  );
}

function ProfileBody({ load, tab }: { load: ReturnType<typeof useProfileLoad>; tab: ProfileTabId }) {
  if (load.loading) {
    return (
      <div className="flex justify-center py-10" data-testid="profile-loading">
        <Spinner className="size-8 text-brand-ink" />
      </div>
    );
  }
  if (load.restaurantId === null || load.profile === null) {
    return (
      <ErrorPanel
        title="Não foi possível carregar o perfil"
        description={load.restaurantId === null ? "Selecione um restaurante para continuar." : load.error}
        onRetry={load.restaurantId === null ? undefined : load.retry}
      />
    );
  }
  return (
    <ProfileSections
      tab={tab}
      restaurantId={load.restaurantId}
      profile={load.profile}
      onSaved={(saved: RestaurantProfile) => load.saved(saved)}
    />
  );
}
