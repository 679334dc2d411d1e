import { errorMessage } from "../../components/errorMessage";
import { useState } from "react";
import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { z } from "zod";
import { Check } from "lucide-react";
import { createRestaurant } from "../../api/restaurants";
import { Badge } from "../../components/Badge";
import { Button } from "../../components/Button";
import { cn } from "../../components/cn";
import { ErrorAlert } from "../../components/ErrorAlert";
import { ErrorPanel } from "../../components/ErrorPanel";
import { Input, Label, TextField } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import { maskWhatsapp } from "../../session/masks";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";

export const OWNER_MISSING = "Não foi possível identificar o dono. Faça login novamente.";

const schema = z.object({
  name: z.string().trim().min(1, "Informe o nome da loja"),
  email: z.string().trim().pipe(z.email("Informe um e-mail válido")),
  phone: z.string(),
});
type NewRestaurantValues = z.input<typeof schema>;

export function RestaurantsPage() {
  const {
    restaurants,
    restaurantsLoading,
    restaurantsError,
    restaurantId,
    ownerId,
    switchRestaurant,
    refreshRestaurants,
  } = useRestaurantProfile();
  const [formOpen, setFormOpen] = useState(false);
  const [alert, setAlert] = useState<string | null>(null);
  const {
    register,
    handleSubmit,
    reset,
    formState: { errors, isSubmitting },
  } = useForm<NewRestaurantValues>({
    resolver: zodResolver(schema),
    defaultValues: { name: "", email: "", phone: "" },
  });
  const phoneField = register("phone");

  const onSubmit = handleSubmit(async (values) => {
    if (!ownerId) {
      setAlert(OWNER_MISSING);
      return;
    }
    try {
      const phone = values.phone.trim();
      const created = await createRestaurant({
        ownerId,
        tradeName: values.name.trim(),
        email: values.email.trim(),
        ...(phone ? { phone } : {}),
      });
      await refreshRestaurants().catch(() => undefined);
      switchRestaurant(created.id);
      reset();
      setFormOpen(false);
    } catch (error) {
      setAlert(errorMessage(error, "Falha ao cadastrar o restaurante."));
    }
  });

  return (
    <section className="mx-auto flex max-w-3xl flex-col gap-6 p-4 sm:p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="space-y-1">
          <h1 className="text-2xl font-semibold text-slate-900">Gerenciar restaurantes</h1>
          <p className="text-sm text-slate-600">Troque a loja ativa ou cadastre outra sob o mesmo dono.</p>
        </div>
        <Button variant={formOpen ? "outline" : "default"} onClick={() => setFormOpen((open) => !open)}>
          {formOpen ? "Cancelar" : "Nova loja"}
        </Button>
      </div>

      {formOpen && (
        <form
          onSubmit={(event) => void onSubmit(event)}
          noValidate
          className="grid gap-4 rounded-lg border border-slate-200 bg-white p-4 sm:grid-cols-3"
        >
          <TextField
            id="new-restaurant-name"
            label="Nome da loja"
            error={errors.name?.message}
            placeholder="Ex.: Pizzaria Centro"
            {...register("name")}
          />
          <TextField
            id="new-restaurant-email"
            label="E-mail"
            error={errors.email?.message}
            type="email"
            placeholder="contato@pizzariacentro.com.br"
            {...register("email")}
          />
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="new-restaurant-phone">Telefone</Label>
            <Input
              id="new-restaurant-phone"
              inputMode="tel"
              placeholder="(99) 99999-9999"
              {...phoneField}
              onChange={(event) => {
                event.target.value = maskWhatsapp(event.target.value);
                void phoneField.onChange(event);
              }}
            />
          </div>
          <div className="sm:col-span-3">
            <Button type="submit" disabled={isSubmitting || !ownerId}>
              {isSubmitting && <Spinner />}
              Cadastrar loja
            </Button>
          </div>
        </form>
      )}

      <RestaurantList
        loading={restaurantsLoading}
        error={restaurantsError}
        restaurants={restaurants}
        activeId={restaurantId}
        onUse={switchRestaurant}
        onRetry={() => refreshRestaurants().catch(() => undefined)}
      />

      <ErrorAlert
        open={alert !== null}
        onOpenChange={(open) => !open && setAlert(null)}
        description={alert}
      />
    </section>
  );
}

function RestaurantList({
  loading,
  error,
  restaurants,
  activeId,
  onUse,
  onRetry,
}: {
  loading: boolean;
  error: string | null;
  restaurants: ReturnType<typeof useRestaurantProfile>["restaurants"];
  activeId: string | null;
  onUse: (id: string) => void;
  onRetry: () => unknown;
}) {
  if (restaurants.length === 0) {
    if (loading) return <Spinner className="mx-auto size-6 text-brand-ink" />;
    if (error)
      return (
        <ErrorPanel title="Não foi possível carregar os restaurantes" description={error} onRetry={onRetry} />
      );
    return <p className="text-sm text-slate-600">Nenhum restaurante encontrado para esta conta.</p>;
  }
  return (
    <ul className="flex flex-col gap-2" data-testid="restaurant-list">
      {restaurants.map((entry) => {
        const active = entry.id === activeId;
        return (
          <li key={entry.id}>
            <button
              type="button"
              onClick={() => !active && onUse(entry.id)}
              aria-current={active ? "true" : undefined}
              className={cn(
                "flex w-full cursor-pointer items-center justify-between gap-3 rounded-lg border bg-white px-4 py-3 text-left transition-colors hover:bg-slate-50",
                active ? "border-brand" : "border-slate-200",
              )}
            >
              <span className="min-w-0">
                <span className="block truncate font-medium text-slate-900">{entry.trade_name}</span>
                <span className="block truncate text-sm text-slate-500">{entry.email}</span>
              </span>
              {active ? (
                <Badge variant="success">
                  <Check className="size-3" aria-hidden />
                  Ativa
                </Badge>
              ) : (
                <span className="text-sm font-medium text-brand-ink">Usar esta loja</span>
              )}
            </button>
          </li>
        );
      })}
    </ul>
  );
}
