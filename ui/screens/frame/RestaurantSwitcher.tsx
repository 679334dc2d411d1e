import { useNavigate } from "react-router";
import {
  Select,
  SelectContent,
  SelectItem,
  SelectSeparator,
  SelectTrigger,
  SelectValue,
} from "../../components/Select";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";

const MANAGE = "__manage_restaurants__";

export function RestaurantSwitcher() {
  const navigate = useNavigate();
  const { restaurants, restaurantsLoading, restaurantId, profile, isLoading, switchRestaurant } =
    useRestaurantProfile();
  const active = restaurants.find((entry) => entry.id === restaurantId);
  const caption = isLoading
    ? "Carregando..."
    : profile?.trade_name?.trim() || active?.trade_name?.trim() || "Loja";

  return (
    <Select
      value={restaurantId ?? ""}
      disabled={restaurantsLoading && restaurants.length === 0}
      onValueChange={(value) => {
        if (value === MANAGE) navigate("/restaurants");
        else switchRestaurant(value);
      }}
    >
      <SelectTrigger
        aria-label="Loja ativa"
        data-testid="restaurant-switcher"
        className="h-9 w-auto max-w-[14rem] min-w-[8rem] font-medium"
      >
        <SelectValue placeholder="Selecione a loja">{restaurantId ? caption : undefined}</SelectValue>
      </SelectTrigger>
      <SelectContent>
        {restaurants.map((entry) => (
          <SelectItem key={entry.id} value={entry.id}>
            {entry.trade_name}
          </SelectItem>
        ))}
        <SelectSeparator />
        <SelectItem value={MANAGE}>Gerenciar restaurantes</SelectItem>
      </SelectContent>
    </Select>
  );
}
