// Prints the tickets of orders recorded as not printed, one after another, through the print
// dialog; closing a dialog without printing ends the run.

import { useRef, useState } from "react";
import type { Order } from "../../api/types";
import { hasNativeBridge } from "../../native/bridge";
import { PrintOrderDialog } from "../../printing/PrintOrderDialog";
import { useBoardRestaurantId } from "./lifecycleContext";
import { useOrders } from "./OrdersProvider";

export function UnprintedPrintRun({
  orders,
  autoPrint = false,
  onDone,
}: {
  /** In the order they are to be printed. */
  orders: Order[];
  /** Print each ticket by itself as soon as a printer is ready. */
  autoPrint?: boolean;
  onDone: () => void;
}) {
  const [index, setIndex] = useState(0);
  const head = orders[index] ?? null;
  if (!head) return null;
  const next = () => {
    if (index + 1 < orders.length) setIndex(index + 1);
    else onDone();
  };
  // One dialog per order, so that each one starts from its own opening.
  return (
    <OneTicket
      key={head.id}
      order={head}
      autoPrint={autoPrint && hasNativeBridge()}
      onPrinted={next}
      onAbandoned={onDone}
    />
  );
}

function OneTicket({
  order,
  autoPrint,
  onPrinted,
  onAbandoned,
}: {
  order: Order;
  autoPrint: boolean;
  onPrinted: () => void;
  onAbandoned: () => void;
}) {
  const { markOrderPrinted } = useOrders();
  // Read when the dialog closes right after the print settled, before a re-render.
  const printed = useRef(false);
  const restaurantId = useBoardRestaurantId();
  return (
    <PrintOrderDialog
      order={order}
      open
      autoPrint={autoPrint}
      restaurantId={restaurantId}
      onPrintSuccess={() => {
        printed.current = true;
        markOrderPrinted(order.id);
      }}
      onOpenChange={(open) => {
        if (open) return;
        if (printed.current) onPrinted();
        else onAbandoned();
      }}
    />
  );
}
