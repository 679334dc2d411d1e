import { AboutSection } from "./AboutSection";
import { CategoriesSection } from "./CategoriesSection";
import { DeliverySection } from "./DeliverySection";
import { HoursSection } from "./HoursSection";
import { LocationSection } from "./LocationSection";
import { PaymentsSection } from "./PaymentsSection";
import type { SectionProps } from "./sectionProps";
import type { ProfileTabId } from "./tabs";

/** The section of one tab; the printing tab needs no profile and lives in the page. */
export function ProfileSections({ tab, ...props }: SectionProps & { tab: ProfileTabId }) {
  switch (tab) {
    case "payments":
      return <PaymentsSection {...props} />;
    case "location":
      return <LocationSection {...props} />;
    case "delivery":
      return <DeliverySection {...props} />;
    case "categories":
      return <CategoriesSection {...props} />;
    case "horary":
      return <HoursSection {...props} />;
    default:
      return <AboutSection {...props} />;
  }
}
