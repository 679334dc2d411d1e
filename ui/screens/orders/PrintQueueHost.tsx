// Prints the tickets of the orders accepted while a kitchen printer is ready, one at a time, and
// accepts each order only once its ticket printed. What happens to the order is the lifecycle's;
// this view only opens the head's dialog and reports what the dialog did.

import type { Order } from "../../api/types";
import { hasNativeBridge } from "../../native/bridge";
import { PrintOrderDialog } from "../../printing/PrintOrderDialog";
import { useBoardRestaurantId, useLifecycle, useOrderLifecycle } from "./lifecycleContext";
import { useOrders } from "./OrdersProvider";

export function PrintQueueHost() {
  const { printQueue } = useOrders();
  const head = printQueue[0] ?? null;
  // One dialog per head: each queued order gets its own opening (preferences, readiness, decision).
  return head ? <QueuedPrint key={head.id} order={head} /> : null;
}

function QueuedPrint({ order }: { order: Order }) {
  const { autoAcceptOrders, completeAcceptPrint } = useOrders();
  const lifecycle = useOrderLifecycle();
  const id = order.id;
  const interactive = useLifecycle((state) => state.head?.id === id && state.head.interactive);
  const restaurantId = useBoardRestaurantId();
  const autoPrint = hasNativeBridge();

  return (
    <PrintOrderDialog
      order={order}
      open
      restaurantId={restaurantId}
      autoPrint={autoPrint}
      silent={autoPrint && autoAcceptOrders && !interactive}
      onRequireInteractive={() => lifecycle.dispatch({ type: "printNeedsOperator", id })}
      // A failed move is shown by the dialog; the lifecycle already handed the order to the operator.
      onPrintSuccess={() => completeAcceptPrint(id)}
      onOpenChange={(open) => {
        if (!open) lifecycle.dispatch({ type: "dialogClosed", id });
      }}
    />
  );
}
