import { WifiOff } from "lucide-react";
import { useOrders } from "./OrdersProvider";

/** The notice of failing polls; it does not block the board. */
export function ConnectionNotice({ className = "" }: { className?: string }) {
  const notice = useOrders().connectionNotice;
  if (notice === null) return null;
  return (
    <div
      role="status"
      data-testid="connection-notice"
      className={`flex items-center gap-2 rounded-md border border-red-200 bg-red-50 px-4 py-2 text-sm text-red-800 ${className}`}
    >
      <WifiOff className="size-4 shrink-0" aria-hidden />
      {notice}
    </div>
  );
}
