import { ScreenPlaceholder } from "../frame/Placeholder";

export function DishesPage() {
  return <ScreenPlaceholder />;
}
