// What `useOrders` gives every screen of the signed-in area.

import type { CreateOrderInput } from "../../api/orders";
import type { Order } from "../../api/types";
import type { CounterLaunch } from "./counterLaunch";

export interface OrdersValue {
  orders: readonly Order[];
  pendingCount: number;
  isLoading: boolean;
  errorMessage: string | null;
  /** Set while the polls after a good load keep failing; the list stays as it was. */
  connectionNotice: string | null;
  /** Pending orders that arrived with a poll a short while ago. */
  newOrderIds: ReadonlySet<string>;
  /** How many pending orders automatic acceptance would take at once if it were turned on now. */
  countAutoAcceptBacklog(): number;
  alertsMuted: boolean;
  setAlertsMuted(muted: boolean): void;
  autoAcceptOrders: boolean;
  setAutoAcceptOrders(on: boolean): void;
  kitchenPrinterConfigured: boolean | null;
  refreshKitchenPrinterConfigured(): void;
  unprintedOrderIds: ReadonlySet<string>;
  isOrderUnprinted(id: string): boolean;
  markOrderPrinted(id: string): void;
  markOrderUnprinted(id: string): void;
  printQueue: readonly Order[];
  dismissPrintQueueHead(): void;
  dismissPrintQueueOrder(id: string): void;
  completeAcceptPrint(id: string): Promise<Order | null>;
  reload(): void;
  /** Resolves once the order exists, even when automatic acceptance could not move it. */
  createOrder(input: CreateOrderInput, totalCents: number): Promise<CounterLaunch>;
  advanceStatus(id: string, riderId?: string | null): Promise<Order | null>;
  cancelOrder(id: string, confirmation: string, reason: string, note: string): Promise<Order>;
}
