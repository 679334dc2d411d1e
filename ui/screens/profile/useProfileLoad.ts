import { useCallback, useEffect, useState } from "react";
import { getRestaurantProfile } from "../../api/profile";
import type { RestaurantProfile } from "../../api/types";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { errorMessage } from "../../components/errorMessage";

export const LOAD_FAILED = "Falha ao carregar o perfil.";

interface Loaded {
  /** Which restaurant and attempt the result belongs to. */
  key: string;
  profile: RestaurantProfile | null;
  error: string | null;
}

/**
 * The page's own copy of the profile, loaded whenever the active restaurant changes. Saved
 * sections replace the copy and the shared profile together.
 */
export function useProfileLoad() {
  const { restaurantId, setProfile } = useRestaurantProfile();
  const [attempt, setAttempt] = useState(0);
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const key = `${restaurantId ?? ""}#${attempt}`;

  useEffect(() => {
    if (restaurantId === null) return undefined;
    let current = true;
    getRestaurantProfile(restaurantId).then(
      (profile) => {
        if (!current) return;
        setLoaded({ key, profile, error: null });
        setProfile(profile);
      },
      (error: unknown) => {
        if (current) setLoaded({ key, profile: null, error: errorMessage(error, LOAD_FAILED) });
      },
    );
    return () => {
      current = false;
    };
  }, [restaurantId, key, setProfile]);

  const saved = useCallback(
    (profile: RestaurantProfile) => {
      setLoaded({ key, profile, error: null });
      setProfile(profile);
    },
    [key, setProfile],
  );
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  const current = loaded?.key === key ? loaded : null;
  return {
    restaurantId,
    loading: restaurantId !== null && current === null,
    profile: current?.profile ?? null,
    error: current?.error ?? null,
    saved,
    retry,
  };
}
