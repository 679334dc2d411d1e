// The automatic print of a just-accepted order: once the checks of this opening are done, print
// alone when a printer is ready, otherwise hand the order to the operator.

import { useEffect, useEffectEvent, useRef } from "react";
import type { Order } from "../api/types";
import type { PrintReadiness } from "./printJob";

interface AutomaticPrintInput {
  open: boolean;
  autoPrint: boolean;
  silent: boolean;
  order: Order | null;
  readiness: PrintReadiness;
  printDisabled: boolean;
  printing: boolean;
  start(): void;
  requireInteractive(): void;
}

export function useAutomaticPrint({
  open,
  autoPrint,
  silent,
  order,
  readiness,
  printDisabled,
  printing,
  start,
  requireInteractive,
}: AutomaticPrintInput): void {
  const decidedOrder = useRef<string | null>(null);
  const { checksDone, checking, somePrinterReady, needsAttention } = readiness;
  const startPrint = useEffectEvent(start);
  const handOver = useEffectEvent(requireInteractive);

  useEffect(() => {
    if (!open) decidedOrder.current = null;
  }, [open]);

  useEffect(() => {
    if (!open || !autoPrint || !order || !checksDone || checking) return;
    if (decidedOrder.current === order.id) return;
    if (!somePrinterReady) {
      decidedOrder.current = order.id;
      handOver();
      return;
    }
    if (!printDisabled && !printing && !needsAttention) {
      decidedOrder.current = order.id;
      queueMicrotask(() => startPrint());
    }
  }, [
    open,
    autoPrint,
    order,
    checksDone,
    checking,
    somePrinterReady,
    printDisabled,
    printing,
    needsAttention,
  ]);

  useEffect(() => {
    if (open && silent && order && checksDone && !checking && !somePrinterReady) handOver();
  }, [open, silent, order, checksDone, checking, somePrinterReady]);
}
