import type { ReactNode } from "react";
import { useLocation } from "react-router";
import { BluetoothConnectOverlay } from "../../printing/BluetoothConnectOverlay";
import { BluetoothPrinterProvider } from "../../printing/BluetoothPrinterProvider";
import { PrinterStartupRestore } from "../../printing/PrinterStartupRestore";
import { AutoAcceptSwitch } from "../orders/AutoAcceptSwitch";
import { ConnectionNotice } from "../orders/ConnectionNotice";
import { OrdersProvider, usePendingOrdersCount } from "../orders/OrdersProvider";
import { PrintQueueHost } from "../orders/PrintQueueHost";
import { usePendingWindowTitle } from "./pendingTitle";
import { StoreStatusSwitch } from "./StoreStatusSwitch";

/*
 * Where the screens that live elsewhere plug into the frame. Slots whose owner has not landed yet
 * render nothing or pass their children through.
 */

/** Providers of the signed-in area around the frame (the orders provider goes here). */
export function FrameProviders({ children }: { children: ReactNode }) {
  return <OrdersProvider>{children}</OrdersProvider>;
}

/** Providers and start-up tasks of the printing client, around the router. */
export function StartupProviders({ children }: { children: ReactNode }) {
  return (
    <BluetoothPrinterProvider>
      <PrinterStartupRestore />
      {children}
      <BluetoothConnectOverlay />
    </BluetoothPrinterProvider>
  );
}

/** The header's switches: automatic acceptance and store status. */
export function HeaderSwitches() {
  return (
    <>
      <AutoAcceptSwitch />
      <StoreStatusSwitch />
    </>
  );
}

/** Components mounted once in the signed-in frame: the print queue host and, away from the board
 * (which shows its own), the notice of failing order polls. The window title counts pending orders. */
export function FrameHosts() {
  const onBoard = useLocation().pathname.startsWith("/orders");
  usePendingWindowTitle(usePendingOrdersCount());
  return (
    <>
      <PrintQueueHost />
      {!onBoard && <ConnectionNotice className="mx-4 mt-3" />}
    </>
  );
}

/** Pending orders shown on the "Pedidos" navigation badge. */
export function usePendingCount(): number {
  return usePendingOrdersCount();
}
