import type { RestaurantProfile } from "../../api/types";

/** What every profile section gets from the page. */
export interface SectionProps {
  restaurantId: string;
  profile: RestaurantProfile;
  onSaved(profile: RestaurantProfile): void;
}
