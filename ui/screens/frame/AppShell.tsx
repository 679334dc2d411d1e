import { useEffect } from "react";
import { useNavigate, useLocation, Outlet } from "react-router";
import { LogOut } from "lucide-react";
import { Button } from "../../components/Button";
import { Spinner } from "../../components/Spinner";
import { useDocumentTitle } from "../../components/documentTitle";
import { Logo, LogoButton } from "../../session/LogoButton";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { signOutAndWipe } from "../../session/signOut";
import { BottomBar, HeaderNav } from "./Navigation";
import { RestaurantSwitcher } from "./RestaurantSwitcher";
import { sectionTitle } from "./sections";
import { FrameHosts, HeaderSwitches } from "./Slots";
import { useAuthGuard } from "./useAuthGuard";

function useSignOut() {
  const navigate = useNavigate();
  return async () => {
    await signOutAndWipe();
    navigate("/login", { replace: true });
  };
}

export function AppShell() {
  const passed = useAuthGuard();
  if (!passed) return null;
  return <GuardedShell />;
}

function GuardedShell() {
  const { restaurants, restaurantsLoading, restaurantId } = useRestaurantProfile();
  if (restaurantsLoading && restaurants.length === 0) {
    return (
      <div className="flex h-full items-center justify-center" data-testid="restaurants-loading">
        <Spinner className="size-8 text-brand-ink" />
      </div>
    );
  }
  if (restaurants.length === 0 || restaurantId === null) return <NoRestaurantPage />;
  return <Panel />;
}

/** How often a store list that could not be loaded is asked for again by itself. */
export const RESTAURANTS_RETRY_MS = 10_000;

export function NoRestaurantPage() {
  useDocumentTitle("Sem loja");
  const { restaurantsError, refreshRestaurants } = useRestaurantProfile();
  const signOut = useSignOut();
  // A window opened (or reloaded) while the platform was away lands here: it must come back to the
  // board, and its order intake, by itself once the platform answers, without waiting for a click.
  const failed = restaurantsError !== null;
  useEffect(() => {
    if (!failed) return;
    const timer = setInterval(() => void refreshRestaurants().catch(() => undefined), RESTAURANTS_RETRY_MS);
    return () => clearInterval(timer);
  }, [failed, refreshRestaurants]);
  return (
    <div
      className="flex min-h-full flex-col items-center justify-center gap-5 px-6 text-center"
      data-testid="no-restaurant"
    >
      <Logo className="h-10" />
      <h1 className="text-xl font-semibold text-slate-900">Nenhuma loja vinculada</h1>
      <p className="max-w-md text-sm text-slate-600">
        {restaurantsError ?? "Finalize o cadastro (endereço da loja) na landing para criar o restaurante."}
      </p>
      {failed && <p className="text-xs text-slate-500">Nova tentativa automática a cada 10 segundos.</p>}
      <div className="flex gap-2">
        <Button variant="outline" onClick={() => void refreshRestaurants().catch(() => undefined)}>
          Tentar novamente
        </Button>
        <Button onClick={() => void signOut()}>Sair</Button>
      </div>
    </div>
  );
}

function Panel() {
  useDocumentTitle("Painel");
  const { pathname } = useLocation();
  const signOut = useSignOut();
  const title = sectionTitle(pathname);
  return (
    <div className="flex h-full flex-col">
      <header className="z-30 border-b border-slate-200 bg-white">
        <div className="flex h-14 items-center gap-3 px-3 sm:px-4">
          <LogoButton target="/dashboard" className="shrink-0" />
          <span data-testid="section-title" className="hidden text-sm font-semibold text-slate-500 md:inline">
            {title}
          </span>
          <HeaderNav />
          <div className="ml-auto flex min-w-0 items-center gap-2">
            <RestaurantSwitcher />
            <HeaderSwitches />
            <Button
              variant="ghost"
              size="icon-sm"
              aria-label="Sair"
              title="Sair"
              data-testid="sign-out"
              onClick={() => void signOut()}
            >
              <LogOut />
            </Button>
          </div>
        </div>
      </header>
      <FrameHosts />
      <main className="flex-1 overflow-y-auto pb-20 sm:pb-0">
        <Outlet />
      </main>
      <BottomBar />
    </div>
  );
}
