// The next step of an order ("Preparar", "Entregar", "Finalizar") with the not-printed marker.

import { errorMessage } from "../../components/error-message";
import { useState } from "react";
import type { Order } from "../../api/types";
import { Button } from "../../components/button";
import { ErrorAlert } from "../../components/error-alert";
import { Spinner } from "../../components/spinner";
import { DispatchOrderDialog } from "./DispatchOrderDialog";
import { useOrders } from "./OrdersProvider";
import { statusInfo } from "./status";
import { UnprintedMarker } from "./UnprintedMarker";

export function OrderStatusAction({ order }: { order: Order }) {
  const { advanceStatus, isOrderUnprinted } = useOrders();
  const [busy, setBusy] = useState(false);
  const [dispatching, setDispatching] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const { action } = statusInfo(order.status);
  const marker = isOrderUnprinted(order.id) ? <UnprintedMarker order={order} /> : null;

  if (!action) return marker;

  const run = async () => {
    if (order.status === "preparing") {
      setDispatching(true);
      return;
    }
    setBusy(true);
    try {
      await advanceStatus(order.id);
    } catch (error) {
      setFailure(errorMessage(error, "Falha ao atualizar o status."));
    } finally {
      setBusy(false);
    }
  };

  return (
    <span className="inline-flex items-center gap-2">
      {marker}
      <Button
        size="sm"
        disabled={busy}
        onClick={(event) => {
          event.stopPropagation();
          void run();
        }}
      >
        {busy && <Spinner />}
        {action}
      </Button>
      {order.status === "preparing" && (
        <DispatchOrderDialog order={order} open={dispatching} onOpenChange={setDispatching} />
      )}
      <ErrorAlert
        open={failure !== null}
        onOpenChange={(next) => {
          if (!next) setFailure(null);
        }}
        title="Não foi possível atualizar"
        description={failure}
      />
    </span>
  );
}
