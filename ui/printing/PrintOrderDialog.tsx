// The one place where an order's ticket is printed: preview, destination and
// paper width for this print, readiness of the chosen printer, and the silent
// automatic print used when orders are accepted.

import { useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import type { Order } from "../api/types";
import { Button } from "../components/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../components/dialog";
import { ErrorAlert } from "../components/error-alert";
import { errorMessage } from "../components/error-message";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../components/select";
import { Spinner } from "../components/spinner";
import { useBluetoothPrinter } from "./BluetoothPrinterProvider";
import { btSetPreferred } from "./bluetooth";
import { cupsSetPreferred } from "./cups";
import { listPrintDestinations } from "./destinations";
import { canUseBluetooth, canUseCups, canUseSerial, normalizePaperWidth } from "./nativeCall";
import { BluetoothStatePanel, WiredNotReadyPanel } from "./PrintDialogPanels";
import {
  destinationForAutoConnect,
  loadPrintPrefs,
  type AutoConnectMode,
  type PrintDestinationId,
} from "./printPrefs";
import { printReadiness, silentDestination } from "./printReadiness";
import { holdPrintReads } from "./printReads";
import { usbSetPreferred } from "./serial";
import { PaperPreview } from "./escpos/PaperPreview";
import { columnsForWidth, encodeTicket, ticketFromOrder } from "./ticket";
import { useAutomaticPrint } from "./useAutomaticPrint";
import { checkWired, emptyWired, knownWidth, type WiredState } from "./wiredCheck";

export interface PrintOrderDialogProps {
  order: Order | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Print by itself as soon as a printer is ready. */
  autoPrint?: boolean;
  /** Render nothing visible except the error alert. */
  silent?: boolean;
  /** Runs after the bytes were handed to the destination; a failure is shown. */
  onPrintSuccess?: () => Promise<unknown> | unknown;
  /** The automatic print cannot go on alone; may be called more than once per order. */
  onRequireInteractive?: () => void;
}

export const BT_NOT_CONNECTED_YET =
  "Impressora Bluetooth ainda não está conectada. Aguarde ou tente novamente.";
export const PRINTED_BUT_NOT_MOVED = "Impressão ok, mas falhou ao mover o pedido para Em preparo.";
export const BT_REFRESH_LIMIT_MS = 5000;
export const PRINT_FAILED = "Não foi possível imprimir a comanda.";
export function PrintOrderDialog({
  order,
  open,
  onOpenChange,
  autoPrint = false,
  silent = false,
  onPrintSuccess,
  onRequireInteractive,
}: PrintOrderDialogProps) {
  const bt = useBluetoothPrinter();
  const [destinations] = useState(listPrintDestinations);
  const [selected, setSelected] = useState<PrintDestinationId | null>(() => destinations[0]?.id ?? null);
  const [paperWidth, setPaperWidth] = useState<58 | 80>(80);
  const [prefsLoaded, setPrefsLoaded] = useState(false);
  const [autoMode, setAutoMode] = useState<AutoConnectMode>("none");
  const [printing, setPrinting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [wired, setWired] = useState<WiredState>(() => emptyWired(0));
  const [destinationFixed, setDestinationFixed] = useState(false);
  // The Bluetooth state is re-read at each opening; decide only on fresh values.
  const [btRefreshed, setBtRefreshed] = useState(true);
  const printingRef = useRef(false);

  const ticket = useMemo(() => (order ? ticketFromOrder(order) : null), [order]);
  const previewBytes = useMemo(
    () => (ticket ? encodeTicket(ticket, { paperWidth }) : null),
    [ticket, paperWidth],
  );
  const destination = destinations.find((entry) => entry.id === selected) ?? null;

  // --- readiness ---
  const bluetoothUsable = canUseBluetooth();
  const wiredUsable = canUseSerial() || canUseCups();
  const readiness = printReadiness({
    bt,
    wired,
    selected,
    bluetoothUsable,
    wiredUsable,
    prefsLoaded,
    btRefreshed,
  });
  const { bluetoothSelected, wiredSelected, btWaiting, wiredNotReady } = readiness;
  const printDisabled = !ticket || !destination || printing || readiness.selectedBlocked;

  // --- paper width follows the selected printer's stored width ---
  const btWidth = knownWidth(bt.preferred?.paperWidth);
  const followKey =
    bluetoothSelected && btWidth !== null
      ? `bt:${btWidth}`
      : wiredSelected && wired.width !== null
        ? `wired:${wired.width}:${wired.seq}`
        : null;
  const [lastFollowKey, setLastFollowKey] = useState<string | null>(null);
  if (followKey !== lastFollowKey) {
    setLastFollowKey(followKey);
    if (bluetoothSelected && btWidth !== null) setPaperWidth(btWidth);
    else if (wiredSelected && wired.width !== null) setPaperWidth(wired.width);
  }

  // --- silent automatic print picks a ready printer, the default first ---
  if (open && autoPrint && silent && prefsLoaded && (!wiredUsable || wired.done) && !destinationFixed) {
    const chosen = silentDestination(autoMode, readiness.bluetoothPrinterReady, readiness.wiredPrinterReady);
    if (chosen && chosen !== selected && destinations.some((entry) => entry.id === chosen))
      setSelected(chosen);
  }

  // --- opening and closing ---
  const refreshBluetooth = useEffectEvent((isCancelled: () => boolean) => {
    if (!canUseBluetooth()) return;
    // A status call that never answers must not park the print: decide with what is known.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const limit = new Promise<void>((resolve) => {
      timer = setTimeout(resolve, BT_REFRESH_LIMIT_MS);
    });
    void Promise.race([bt.refresh(), limit]).finally(() => {
      clearTimeout(timer);
      if (!isCancelled()) setBtRefreshed(true);
    });
  });
  const applyDefaultDestination = useEffectEvent((id: PrintDestinationId | null) => {
    if (id && !destinationFixed && destinations.some((entry) => entry.id === id)) setSelected(id);
  });
  // Bluetooth keeps its own printer's width (a print stores it back there);
  // the wired destination picks this width up through the follow rule.
  const applyWiredWidth = useEffectEvent((width: 58 | 80 | null) => {
    if (width !== null && !bluetoothSelected && !wiredSelected) setPaperWidth(width);
  });

  // Opening and closing reset what belongs to one opening (render-time, so the
  // automatic rules never see the previous opening's values).
  const [wasOpen, setWasOpen] = useState(false);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) {
      if (wiredUsable) setWired((current) => ({ ...current, done: false }));
      if (bluetoothUsable) setBtRefreshed(false);
    } else {
      setPrefsLoaded(false);
      setAutoMode("none");
      setDestinationFixed(false);
      setWired((current) => emptyWired(current.seq));
    }
  }

  useEffect(() => {
    if (!open) return;
    let cancelled = false;
    loadPrintPrefs()
      .then((prefs) => {
        if (cancelled) return;
        setAutoMode(prefs.autoConnect);
        applyDefaultDestination(destinationForAutoConnect(prefs.autoConnect));
      })
      .catch((reason) => console.warn("[print] failed to load print prefs for destination:", reason))
      .finally(() => {
        if (!cancelled) setPrefsLoaded(true);
      });
    refreshBluetooth(() => cancelled);
    if (canUseSerial() || canUseCups()) {
      checkWired()
        .then((result) => {
          if (cancelled) return;
          setWired((current) => ({ ...result, done: true, seq: current.seq + 1 }));
          applyWiredWidth(result.width);
        })
        .catch(() => {
          if (!cancelled) setWired((current) => emptyWired(current.seq + 1));
        });
    }
    return () => {
      cancelled = true;
    };
  }, [open, destinations]);

  // --- printing ---
  const runPrint = async (closeOnSuccess: boolean): Promise<boolean> => {
    if (!ticket || !destination || printingRef.current || printDisabled) return false;
    printingRef.current = true;
    setPrinting(true);
    const isBluetooth = destination.id === "bluetooth-native";
    const releaseReads = holdPrintReads();
    try {
      try {
        if (isBluetooth) {
          if (!bt.canPrint) throw new Error(BT_NOT_CONNECTED_YET);
          if (bt.preferred) await btSetPreferred({ ...bt.preferred, paperWidth });
        } else if (destination.id === "wired-native") {
          if (canUseCups() && wired.cupsQueue) await cupsSetPreferred({ ...wired.cupsQueue, paperWidth });
          if (canUseSerial() && wired.serialPort) await usbSetPreferred({ ...wired.serialPort, paperWidth });
        }
        await destination.print(ticket, { paperWidth });
      } catch (reason) {
        setError(errorMessage(reason, PRINT_FAILED));
        if (silent) onRequireInteractive?.();
        if (isBluetooth) void bt.refresh();
        return false;
      }
      try {
        await onPrintSuccess?.();
      } catch (reason) {
        setError(errorMessage(reason, PRINTED_BUT_NOT_MOVED));
        onRequireInteractive?.();
        return false;
      }
      if (closeOnSuccess) onOpenChange(false);
      return true;
    } finally {
      releaseReads();
      printingRef.current = false;
      setPrinting(false);
    }
  };

  useAutomaticPrint({
    open,
    autoPrint,
    silent,
    order,
    readiness,
    printDisabled,
    printing,
    start: () => {
      setDestinationFixed(true);
      void runPrint(true);
    },
    requireInteractive: () => onRequireInteractive?.(),
  });

  // --- operator's choices ---
  const chooseDestination = (id: string) => {
    const entry = destinations.find((candidate) => candidate.id === id);
    if (!entry) return;
    setDestinationFixed(true);
    setSelected(entry.id);
  };

  const changePaperWidth = (value: string) => {
    const width = normalizePaperWidth(Number(value));
    setPaperWidth(width);
    if (bluetoothSelected) {
      if (bt.preferred) {
        btSetPreferred({ ...bt.preferred, paperWidth: width })
          .then(() => bt.refresh())
          .catch((reason) => console.warn("[print] failed to store Bluetooth paper width:", reason));
      }
    } else if (wiredSelected) {
      setWired((current) => (current.width === null ? current : { ...current, width }));
      if (canUseCups() && wired.cupsQueue) {
        cupsSetPreferred({ ...wired.cupsQueue, paperWidth: width }).catch((reason) =>
          console.warn("[print] failed to store queue paper width:", reason),
        );
      }
      if (canUseSerial() && wired.serialPort) {
        usbSetPreferred({ ...wired.serialPort, paperWidth: width }).catch((reason) =>
          console.warn("[print] failed to store serial paper width:", reason),
        );
      }
    }
  };

  const close = () => onOpenChange(false);

  // An alert raised while silent opens again once the dialog became visible, so that it stays
  // above the dialog (the modal opened last is the one that takes focus and clicks).
  const [alertAbove, setAlertAbove] = useState(true);
  const [wasSilent, setWasSilent] = useState(silent);
  if (wasSilent !== silent) {
    setWasSilent(silent);
    if (!silent) setAlertAbove(false);
  }
  useEffect(() => {
    if (alertAbove) return undefined;
    const timer = setTimeout(() => setAlertAbove(true), 0);
    return () => clearTimeout(timer);
  }, [alertAbove]);

  const errorAlert = (
    <ErrorAlert
      open={error !== null && alertAbove}
      onOpenChange={(next) => {
        if (!next) setError(null);
      }}
      title="Não foi possível imprimir"
      description={error}
    />
  );

  if (silent) return errorAlert;

  const printLabel = btWaiting
    ? "Aguardando Bluetooth…"
    : selected === "escpos-download"
      ? "Baixar"
      : "Imprimir";

  return (
    <>
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent className="max-w-xl">
          <DialogHeader>
            <DialogTitle>Imprimir comanda</DialogTitle>
            <DialogDescription>
              Prévia térmica. Envie para Bluetooth, USB, impressora instalada ou baixe ESC/POS. O destino
              abaixo vale só nesta impressão; a padrão fica em Loja → Impressão.
              {order?.status === "pending"
                ? " O pedido só vai para Em preparo depois que a impressão concluir."
                : ""}
            </DialogDescription>
          </DialogHeader>

          <div className="grid gap-1.5">
            <label className="text-sm font-medium text-slate-800" htmlFor="print-destination">
              Destino
            </label>
            <Select value={selected ?? undefined} onValueChange={chooseDestination}>
              <SelectTrigger id="print-destination" aria-label="Destino">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {destinations.map((entry) => (
                  <SelectItem key={entry.id} value={entry.id}>
                    {entry.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>

          {bluetoothSelected && bluetoothUsable && (
            <BluetoothStatePanel bt={bt} readiness={readiness} onLeave={close} />
          )}

          {wiredNotReady && <WiredNotReadyPanel wired={wired} onLeave={close} />}

          <div className="grid gap-1.5">
            <label className="text-sm font-medium text-slate-800" htmlFor="print-paper-width">
              Largura do papel
            </label>
            {(bluetoothSelected || wiredSelected) && (
              <p className="text-xs text-slate-500">Salva como padrão desta impressora.</p>
            )}
            <Select value={String(paperWidth)} onValueChange={changePaperWidth}>
              <SelectTrigger id="print-paper-width" aria-label="Largura do papel">
                <SelectValue>{`${paperWidth} mm`}</SelectValue>
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="80">80 mm</SelectItem>
                <SelectItem value="58">58 mm</SelectItem>
              </SelectContent>
            </Select>
          </div>

          {previewBytes !== null ? (
            <PaperPreview bytes={previewBytes} columns={columnsForWidth(paperWidth)} />
          ) : (
            <p className="text-sm text-slate-500">Selecione um pedido para imprimir.</p>
          )}

          <DialogFooter>
            <Button variant="outline" onClick={close}>
              Fechar
            </Button>
            <Button disabled={printDisabled} onClick={() => void runPrint(false)}>
              {(btWaiting || printing) && <Spinner />}
              {printLabel}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      {errorAlert}
    </>
  );
}
