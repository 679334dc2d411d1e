import { useCallback } from "react";
import { discardUploads } from "../../api/media";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";

/** Discards unsaved uploads in one request; a failure is only logged. */
export function usePhotoDiscard(): (keys: readonly (string | null | undefined)[]) => void {
  const { restaurantId } = useRestaurantProfile();
  return useCallback(
    (keys) => {
      if (!restaurantId) return;
      discardUploads(restaurantId, keys).catch((error: unknown) =>
        console.warn("[media] failed to discard unsaved images:", error),
      );
    },
    [restaurantId],
  );
}
