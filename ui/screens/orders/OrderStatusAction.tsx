// The next step of an order ("Preparar", "Entregar", "Finalizar") with the not-printed marker.

import { errorMessage } from "../../components/errorMessage";
import { useState } from "react";
import type { Order } from "../../api/types";
import { Button } from "../../components/Button";
import { Spinner } from "../../components/Spinner";
import { useBoardDialogs } from "./BoardDialogs";
import { statusInfo } from "./status";
import { UnprintedMarker } from "./UnprintedMarker";

export type AdvanceStatus = (id: string) => Promise<Order | null>;

/** Takes what it needs as props, not from `useOrders`, so that a row redraws only when its order does. */
export function OrderStatusAction({
  order,
  unprinted,
  advanceStatus,
}: {
  order: Order;
  unprinted: boolean;
  advanceStatus: AdvanceStatus;
}) {
  const dialogs = useBoardDialogs();
  const [busy, setBusy] = useState(false);
  const { action } = statusInfo(order.status);
  const marker = unprinted ? <UnprintedMarker order={order} /> : null;

  if (!action) return marker;

  const run = async () => {
    if (order.status === "preparing") {
      dialogs.open("dispatch", order);
      return;
    }
    setBusy(true);
    try {
      await advanceStatus(order.id);
    } catch (error) {
      dialogs.showFailure("Não foi possível atualizar", errorMessage(error, "Falha ao atualizar o status."));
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
    </span>
  );
}
