import { ScreenPlaceholder } from "../frame/Placeholder";

export function DashboardPage() {
  return <ScreenPlaceholder />;
}
