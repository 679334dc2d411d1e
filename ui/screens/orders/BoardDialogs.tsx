// The dialogs of one order on the board (details, print, cancel, dispatch) and the failure of a
// status step live here, above the table-to-cards swap: narrowing or widening the window past the
// breakpoint only changes the list; it never closes a dialog or drops what was chosen or typed in it.
// Rows and cards hold only the buttons that open them.

import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import type { Order } from "../../api/types";
import { ErrorAlert } from "../../components/ErrorAlert";
import { PrintOrderDialog } from "../../printing/PrintOrderDialog";
import { CancelOrderDialog } from "./CancelOrderDialog";
import { DispatchOrderDialog } from "./DispatchOrderDialog";
import { useBoardRestaurantId } from "./lifecycleContext";
import { OrderDetailsDialog } from "./OrderDetailsDialog";
import { useOrders } from "./OrdersProvider";

export type BoardDialog = "details" | "print" | "cancel" | "dispatch";

export interface BoardDialogs {
  open(dialog: BoardDialog, order: Order): void;
  showFailure(title: string, message: string): void;
}

const BoardDialogsContext = createContext<BoardDialogs | null>(null);

export function useBoardDialogs(): BoardDialogs {
  const value = useContext(BoardDialogsContext);
  if (!value) throw new Error("useBoardDialogs must be used within BoardDialogsHost");
  return value;
}

export function BoardDialogsHost({ children }: { children: ReactNode }) {
  const { orders, markOrderPrinted } = useOrders();
  // The order each dialog was opened for; the list's newer copy is shown while the list has it.
  const [opened, setOpened] = useState<Partial<Record<BoardDialog, Order>>>({});
  const [failure, setFailure] = useState<{ title: string; message: string } | null>(null);

  const open = useCallback(
    (dialog: BoardDialog, order: Order) => setOpened((current) => ({ ...current, [dialog]: order })),
    [],
  );
  const showFailure = useCallback((title: string, message: string) => setFailure({ title, message }), []);
  const value = useMemo(() => ({ open, showFailure }), [open, showFailure]);

  const closer = (dialog: BoardDialog) => (next: boolean) => {
    if (next) return;
    setOpened((current) => {
      const rest = { ...current };
      delete rest[dialog];
      return rest;
    });
  };
  const shown = (dialog: BoardDialog): Order | null => {
    const order = opened[dialog];
    return order ? (orders.find((entry) => entry.id === order.id) ?? order) : null;
  };
  const restaurantId = useBoardRestaurantId();
  const details = shown("details");
  const print = shown("print");
  const cancel = shown("cancel");
  const dispatch = shown("dispatch");

  return (
    <BoardDialogsContext.Provider value={value}>
      {children}
      {details && (
        <OrderDetailsDialog
          key={details.id}
          order={details}
          onOpenChange={closer("details")}
          onPrint={() => open("print", details)}
        />
      )}
      {print && (
        <PrintOrderDialog
          key={print.id}
          order={print}
          open
          // Asked for by the operator, who presses "Imprimir" in it.
          autoPrint={false}
          restaurantId={restaurantId}
          onOpenChange={closer("print")}
          onPrintSuccess={() => markOrderPrinted(print.id)}
        />
      )}
      {cancel && <CancelOrderDialog key={cancel.id} order={cancel} onOpenChange={closer("cancel")} />}
      {dispatch && (
        <DispatchOrderDialog key={dispatch.id} order={dispatch} open onOpenChange={closer("dispatch")} />
      )}
      <ErrorAlert
        open={failure !== null}
        onOpenChange={(next) => {
          if (!next) setFailure(null);
        }}
        title={failure?.title}
        description={failure?.message}
      />
    </BoardDialogsContext.Provider>
  );
}
