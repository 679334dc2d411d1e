import { ScreenPlaceholder } from "../frame/Placeholder";

export function ProfilePage() {
  return <ScreenPlaceholder />;
}
