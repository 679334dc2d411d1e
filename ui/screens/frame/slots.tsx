import type { ReactNode } from "react";
import { BluetoothConnectOverlay } from "../../printing/BluetoothConnectOverlay";
import { BluetoothPrinterProvider } from "../../printing/BluetoothPrinterProvider";
import { PrinterStartupRestore } from "../../printing/PrinterStartupRestore";
import { AutoAcceptSwitch } from "../orders/AutoAcceptSwitch";
import { OrdersProvider, usePendingOrdersCount } from "../orders/OrdersProvider";
import { PrintQueueHost } from "../orders/PrintQueueHost";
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

/** Components mounted once in the signed-in frame (the print queue host). */
export function FrameHosts() {
  return <PrintQueueHost />;
}

/** Pending orders shown on the "Pedidos" navigation badge. */
export function usePendingCount(): number {
  return usePendingOrdersCount();
}
