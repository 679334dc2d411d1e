// "/dishes": the restaurant's menu.

import { ErrorPanel } from "../../components/ErrorPanel";
import { Spinner } from "../../components/Spinner";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { CreateDishDrawer } from "./CreateDishDrawer";
import { DishesProvider, useDishes } from "./DishesProvider";
import { DishesTable } from "./DishesTable";

export function DishesPage() {
  return (
    <DishesProvider>
      <DishesScreen />
    </DishesProvider>
  );
}

function DishesScreen() {
  const { restaurantId } = useRestaurantProfile();
  const { dishes, isLoading, errorMessage, reload } = useDishes();
  return (
    <section className="mx-auto flex max-w-7xl flex-col gap-4 p-4 sm:p-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h1 className="text-2xl font-semibold text-slate-900">Pratos</h1>
        {restaurantId && <CreateDishDrawer />}
      </div>
      {isLoading ? (
        <div className="flex justify-center p-8">
          <Spinner className="size-6" label="Carregando pratos" />
        </div>
      ) : errorMessage !== null || !restaurantId ? (
        <ErrorPanel
          title="Não foi possível carregar os pratos"
          description={
            restaurantId
              ? errorMessage || "Verifique a conexão com o servidor e tente novamente."
              : "Selecione um restaurante para continuar."
          }
          onRetry={restaurantId ? reload : undefined}
        />
      ) : (
        <DishesTable dishes={dishes} />
      )}
    </section>
  );
}
