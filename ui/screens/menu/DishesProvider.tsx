// The dish list of the active restaurant. The dishes screen and the counter order dialog each mount
// their own instance. Answers that arrive after the restaurant changed are dropped.

import { errorMessage } from "../../components/errorMessage";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import {
  createDish as createDishRequest,
  deleteDish,
  listDishes,
  updateDish as updateDishRequest,
} from "../../api/dishes";
import type { Dish } from "../../api/types";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { dishCreateBody, dishUpdateBody, type DishChanges, type DishInput } from "./dishBody";

export const LOAD_FAILED = "Falha ao carregar os pratos.";
export const NO_RESTAURANT = "Restaurante não selecionado.";

export interface DishesValue {
  dishes: Dish[];
  isLoading: boolean;
  errorMessage: string | null;
  reload(): void;
  createDish(input: DishInput): Promise<Dish>;
  updateDish(id: string, changes: DishChanges): Promise<Dish>;
  removeDish(id: string): Promise<void>;
}

const DishesContext = createContext<DishesValue | null>(null);

function activeRestaurant(ref: { current: string | null }): string {
  if (!ref.current) throw new Error(NO_RESTAURANT);
  return ref.current;
}

export function DishesProvider({ children }: { children: ReactNode }) {
  const { restaurantId } = useRestaurantProfile();
  const [dishes, setDishes] = useState<Dish[]>([]);
  const [isLoading, setIsLoading] = useState(false);
  const [loadFailure, setLoadFailure] = useState<string | null>(null);
  const [reloadCount, setReloadCount] = useState(0);
  const restaurantRef = useRef(restaurantId);

  // A new restaurant or reload() starts a fresh load; the state is reset while rendering.
  const [loadKey, setLoadKey] = useState<string | null>(null);
  const key = `${restaurantId ?? ""}#${reloadCount}`;
  if (loadKey !== key) {
    setLoadKey(key);
    if (loadKey?.split("#")[0] !== (restaurantId ?? "")) setDishes([]);
    setLoadFailure(null);
    setIsLoading(restaurantId !== null);
  }

  useEffect(() => {
    restaurantRef.current = restaurantId;
    if (restaurantId === null) return;
    let current = true;
    listDishes(restaurantId).then(
      (list) => {
        if (!current) return;
        setDishes(list);
        setIsLoading(false);
      },
      (error: unknown) => {
        if (!current) return;
        setDishes([]);
        setLoadFailure(errorMessage(error, LOAD_FAILED));
        setIsLoading(false);
      },
    );
    return () => {
      current = false;
    };
  }, [restaurantId, reloadCount]);

  const createDish = useCallback(async (input: DishInput) => {
    const rid = activeRestaurant(restaurantRef);
    const created = await createDishRequest(rid, dishCreateBody(input));
    if (restaurantRef.current === rid) setDishes((list) => [...list, created]);
    return created;
  }, []);

  const updateDish = useCallback(async (id: string, changes: DishChanges) => {
    const rid = activeRestaurant(restaurantRef);
    const answer = await updateDishRequest(rid, id, dishUpdateBody(changes));
    if (restaurantRef.current === rid)
      setDishes((list) => list.map((dish) => (dish.id === answer.id ? answer : dish)));
    return answer;
  }, []);

  const removeDish = useCallback(async (id: string) => {
    const rid = activeRestaurant(restaurantRef);
    await deleteDish(rid, id);
    if (restaurantRef.current === rid) setDishes((list) => list.filter((dish) => dish.id !== id));
  }, []);

  const reload = useCallback(() => setReloadCount((count) => count + 1), []);

  const value = useMemo<DishesValue>(
    () => ({ dishes, isLoading, errorMessage: loadFailure, reload, createDish, updateDish, removeDish }),
    [dishes, isLoading, loadFailure, reload, createDish, updateDish, removeDish],
  );
  return <DishesContext.Provider value={value}>{children}</DishesContext.Provider>;
}

export function useDishes(): DishesValue {
  const value = useContext(DishesContext);
  if (!value) throw new Error("useDishes must be used within a DishesProvider");
  return value;
}
