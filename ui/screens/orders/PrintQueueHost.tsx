// Prints the tickets of the orders accepted while a kitchen printer is ready, one at a time, and
// accepts each order only once its ticket printed.

import { useEffect, useRef, useState } from "react";
import type { Order } from "../../api/types";
import { hasNativeBridge } from "../../native/bridge";
import { PrintOrderDialog } from "../../printing/PrintOrderDialog";
import { useOrders } from "./OrdersProvider";

export function PrintQueueHost() {
  const { printQueue } = useOrders();
  const head = printQueue[0] ?? null;
  // One dialog per head: each queued order gets its own opening (preferences, readiness, decision).
  return head ? <QueuedPrint key={head.id} order={head} /> : null;
}

function QueuedPrint({ order }: { order: Order }) {
  const {
    autoAcceptOrders,
    completeAcceptPrint,
    dismissPrintQueueOrder,
    markOrderUnprinted,
    refreshKitchenPrinterConfigured,
  } = useOrders();
  const [interactive, setInteractive] = useState(false);
  // Read by callbacks that fire right after the print settled, before a re-render.
  const printed = useRef(false);
  const markedUnprinted = useRef(false);
  const id = order.id;

  useEffect(() => {
    refreshKitchenPrinterConfigured();
  }, [id, refreshKitchenPrinterConfigured]);

  const autoPrint = hasNativeBridge();
  const silent = autoPrint && autoAcceptOrders && !interactive;

  const markUnprinted = () => {
    if (markedUnprinted.current) return;
    markedUnprinted.current = true;
    markOrderUnprinted(id);
  };

  return (
    <PrintOrderDialog
      order={order}
      open
      autoPrint={autoPrint}
      silent={silent}
      onRequireInteractive={() => {
        setInteractive(true);
        markUnprinted();
      }}
      onPrintSuccess={async () => {
        try {
          await completeAcceptPrint(id);
          printed.current = true;
        } catch (error) {
          console.warn("[print] printed, but accepting the order failed:", error);
          setInteractive(true);
          throw error;
        }
      }}
      onOpenChange={(open) => {
        if (open) return;
        if (!printed.current) markUnprinted();
        dismissPrintQueueOrder(id);
      }}
    />
  );
}
