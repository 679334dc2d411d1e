import type { RestaurantProfile } from "../../api/types";
import type { ProfileTabId } from "./tabs";

export interface SectionProps {
  restaurantId: string;
  profile: RestaurantProfile;
  onSaved(profile: RestaurantProfile): void;
}

/** The section of one tab; printing lives outside, as it needs no profile. */
export function ProfileSections({ tab, ...props }: SectionProps & { tab: ProfileTabId }) {
  switch (tab) {
    default:
      return (
        <p className="text-sm text-slate-500" data-testid={`profile-section-${tab}`}>
          {props.profile.trade_name}
        </p>
      );
  }
}
