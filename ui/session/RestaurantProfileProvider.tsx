import { errorMessage } from "../components/errorMessage";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useReducer,
  useRef,
  type ReactNode,
} from "react";
import { getRestaurantProfile, listMyRestaurants, syncStoreStatus } from "../api/restaurants";
import type { RestaurantProfile, RestaurantSummary } from "../api/types";
import { usePolling } from "./polling";
import { useSessionScope } from "./SessionScopeProvider";
import { readUserValue, removeUserValue, writeUserValue } from "./storage";

export const RESTAURANTS_FAILED = "Falha ao carregar os restaurantes.";
export const PROFILE_FAILED = "Falha ao carregar o perfil.";
export const STORE_STATUS_SYNC_MS = 10_000;

const sameProfile = (held: RestaurantProfile | null, fetched: RestaurantProfile) =>
  held !== null && JSON.stringify(held) === JSON.stringify(fetched);

export interface RestaurantProfileState {
  restaurants: RestaurantSummary[];
  restaurantsLoading: boolean;
  restaurantsError: string | null;
  restaurantId: string | null;
  ownerId: string | null;
  profile: RestaurantProfile | null;
  isLoading: boolean;
  profileError: string | null;
}

export interface RestaurantProfileValue extends RestaurantProfileState {
  setProfile(profile: RestaurantProfile | null): void;
  reloadProfile(): void;
  switchRestaurant(id: string): void;
  refreshRestaurants(): Promise<RestaurantSummary[]>;
}

const EMPTY: InternalState = {
  profileFor: null,
  restaurants: [],
  restaurantsLoading: false,
  restaurantsError: null,
  restaurantId: null,
  ownerId: null,
  profile: null,
  isLoading: false,
  profileError: null,
};

interface InternalState extends RestaurantProfileState {
  /** Restaurant whose profile load last finished; the status sync waits for it. */
  profileFor: string | null;
}

type Action = { type: "reset"; state: InternalState } | { type: "patch"; patch: Partial<InternalState> };

function reducer(state: InternalState, action: Action): InternalState {
  if (action.type === "reset") return action.state;
  return { ...state, ...action.patch };
}

function readCachedProfile(userId: string): RestaurantProfile | null {
  const text = readUserValue(userId, "restaurant_profile");
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value)
      ? (value as RestaurantProfile)
      : null;
  } catch {
    return null;
  }
}

/** The state a user starts with: what was remembered for them, the list still to be loaded. */
function initialFor(userId: string | null): InternalState {
  if (userId === null) return EMPTY;
  return {
    ...EMPTY,
    restaurantId: readUserValue(userId, "restaurant_id"),
    ownerId: readUserValue(userId, "owner_id"),
    profile: readCachedProfile(userId),
    restaurantsLoading: true,
    isLoading: true,
  };
}

const RestaurantProfileContext = createContext<RestaurantProfileValue | null>(null);

export function RestaurantProfileProvider({ children }: { children: ReactNode }) {
  const { authUserId, ready } = useSessionScope();
  const userId = ready ? authUserId : null;
  const [state, dispatch] = useReducer(reducer, userId, initialFor);
  const [scopedUser, setScopedUser] = useReducer((_: string | null, next: string | null) => next, userId);

  // A different user starts from their own remembered state (adjusting state while rendering).
  if (scopedUser !== userId) {
    setScopedUser(userId);
    dispatch({ type: "reset", state: initialFor(userId) });
  }

  const userRef = useRef(userId);
  const stateRef = useRef(state);
  const listRequest = useRef(0);
  useEffect(() => {
    userRef.current = userId;
    stateRef.current = state;
  });

  const loadRestaurants = useCallback(async (forUser: string | null): Promise<RestaurantSummary[]> => {
    if (forUser === null) {
      dispatch({ type: "patch", patch: { restaurants: [], restaurantsLoading: false } });
      return [];
    }
    const request = ++listRequest.current;
    const current = () => request === listRequest.current && userRef.current === forUser;
    try {
      const list = await listMyRestaurants();
      if (!current()) return list;
      const patch: Partial<RestaurantProfileState> = {
        restaurants: list,
        restaurantsLoading: false,
        restaurantsError: null,
      };
      if (list.length > 0) {
        const owner = list[0].owner_id;
        if (typeof owner === "string" && owner !== "") {
          patch.ownerId = owner;
          writeUserValue(forUser, "owner_id", owner);
        }
      }
      const active = readUserValue(forUser, "restaurant_id") ?? stateRef.current.restaurantId;
      if (list.length > 0 && (active === null || !list.some((entry) => entry.id === active))) {
        patch.restaurantId = list[0].id;
        writeUserValue(forUser, "restaurant_id", list[0].id);
      } else if (list.length === 0 && active !== null) {
        patch.restaurantId = null;
        removeUserValue(forUser, "restaurant_id");
      }
      dispatch({ type: "patch", patch });
      return list;
    } catch (error) {
      if (!current()) throw error;
      const message = errorMessage(error, RESTAURANTS_FAILED);
      const lower = message.toLowerCase();
      const cleared = { restaurants: [], restaurantId: null, profile: null, ownerId: null };
      if (lower.includes("not found") || lower.includes("resource not found")) {
        removeUserValue(forUser, "restaurant_id");
        removeUserValue(forUser, "restaurant_profile");
        dispatch({ type: "patch", patch: { ...cleared, restaurantsLoading: false, restaurantsError: null } });
        return [];
      }
      const hadActive = stateRef.current.restaurantId !== null;
      if (hadActive) {
        removeUserValue(forUser, "restaurant_id");
        removeUserValue(forUser, "restaurant_profile");
      }
      dispatch({
        type: "patch",
        patch: { ...(hadActive ? cleared : {}), restaurantsLoading: false, restaurantsError: message },
      });
      throw error instanceof Error ? error : new Error(message);
    }
  }, []);

  useEffect(() => {
    if (userId === null) return;
    loadRestaurants(userId).catch((error: unknown) => console.warn("[restaurants]", error));
  }, [userId, loadRestaurants]);

  const refreshRestaurants = useCallback(() => {
    const forUser = userRef.current;
    if (forUser !== null) dispatch({ type: "patch", patch: { restaurantsLoading: true } });
    return loadRestaurants(forUser);
  }, [loadRestaurants]);

  const setProfile = useCallback((profile: RestaurantProfile | null) => {
    dispatch({ type: "patch", patch: { profile } });
    const forUser = userRef.current;
    if (profile === null) removeUserValue(forUser, "restaurant_profile");
    else writeUserValue(forUser, "restaurant_profile", JSON.stringify(profile));
  }, []);

  const switchRestaurant = useCallback((id: string) => {
    const next = id.trim();
    if (next === "") return;
    const previous = stateRef.current;
    const patch: Partial<RestaurantProfileState> = { restaurantId: next };
    // The cached profile belongs to the previous store; the header must not show it under the new one.
    if (previous.profile && previous.profile.restaurant_id !== next) patch.profile = null;
    dispatch({ type: "patch", patch });
    writeUserValue(userRef.current, "restaurant_id", next);
  }, []);

  const [reloadTick, reloadProfile] = useReducer((n: number) => n + 1, 0);

  const { restaurantId, restaurants, restaurantsError, restaurantsLoading } = state;
  const activeListed = restaurantId !== null && restaurants.some((entry) => entry.id === restaurantId);
  const canLoadProfile = userId !== null && activeListed && !restaurantsError && !restaurantsLoading;
  useEffect(() => {
    if (!canLoadProfile || restaurantId === null) {
      if (restaurantId === null || userId === null || restaurantsError !== null) {
        const clearError = restaurantsError !== null || (!restaurantsLoading && restaurants.length === 0);
        dispatch({
          type: "patch",
          patch: clearError ? { isLoading: false, profileError: null } : { isLoading: false },
        });
      }
      return undefined;
    }
    let current = true;
    dispatch({ type: "patch", patch: { isLoading: true, profileError: null } });
    getRestaurantProfile(restaurantId).then(
      (profile) => {
        if (!current) return;
        dispatch({ type: "patch", patch: { isLoading: false, profileFor: restaurantId } });
        setProfile(profile);
      },
      (error: unknown) => {
        if (!current) return;
        // The status sync still starts: its answer is the profile this load could not get.
        dispatch({
          type: "patch",
          patch: {
            isLoading: false,
            profileFor: restaurantId,
            profileError: errorMessage(error, PROFILE_FAILED),
          },
        });
      },
    );
    return () => {
      current = false;
    };
  }, [
    canLoadProfile,
    userId,
    restaurantId,
    restaurants,
    restaurantsError,
    restaurantsLoading,
    reloadTick,
    setProfile,
  ]);

  usePolling({
    enabled:
      userId !== null &&
      canLoadProfile &&
      restaurants.length > 0 &&
      !state.isLoading &&
      state.profileFor === restaurantId,
    loopKey: `${userId ?? ""}:${restaurantId ?? ""}`,
    periodMs: STORE_STATUS_SYNC_MS,
    immediate: true,
    runWhenVisible: true,
    tag: "[store-status]",
    task: () => syncStoreStatus(restaurantId as string),
    onResult: (profile) => {
      if (stateRef.current.profileError !== null) dispatch({ type: "patch", patch: { profileError: null } });
      // Most syncs bring the profile the panel holds: keeping its object redraws nothing and stores nothing.
      if (sameProfile(stateRef.current.profile, profile)) return;
      setProfile(profile);
    },
  });

  const value = useMemo<RestaurantProfileValue>(() => {
    const visible: Partial<InternalState> = { ...state };
    delete visible.profileFor;
    return {
      ...(visible as RestaurantProfileState),
      setProfile,
      reloadProfile,
      switchRestaurant,
      refreshRestaurants,
    };
  }, [state, setProfile, switchRestaurant, refreshRestaurants]);

  if (!ready) return null;
  return <RestaurantProfileContext.Provider value={value}>{children}</RestaurantProfileContext.Provider>;
}

export function useRestaurantProfile(): RestaurantProfileValue {
  const value = useContext(RestaurantProfileContext);
  if (!value) throw new Error("useRestaurantProfile must be used within a RestaurantProfileProvider");
  return value;
}
