// The one place where an order's ticket is printed: preview, destination and
// paper width for this print, readiness of the chosen printer, and the silent
// automatic print used when orders are accepted.

import { useEffect, useMemo, useRef, useState } from "react";
import type { Order } from "../api/types";
import { Button } from "../components/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../components/Dialog";
import { ErrorAlert } from "../components/ErrorAlert";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../components/Select";
import { Spinner } from "../components/Spinner";
import { useBluetoothPrinter } from "./BluetoothPrinterProvider";
import { btSetPreferred } from "./bluetooth";
import { cupsSetPreferred } from "./cups";
import { listPrintDestinations } from "./destinations";
import { canUseBluetooth, canUseCups, canUseSerial, normalizePaperWidth } from "./nativeCall";
import { BluetoothStatePanel, WiredNotReadyPanel } from "./PrintDialogPanels";
import { knownWidth, printReadiness, runPrint, silentDestination, usePrintOpening } from "./printJob";
import type { PrintDestinationId } from "./printPrefs";
import { usbSetPreferred } from "./serial";
import { PaperPreview } from "./escpos/PaperPreview";
import { columnsForWidth, encodeTicket, ticketFromOrder } from "./ticket";
import { StationPreviews, stationRunOf, useStationPreviews } from "./stations/StationPreviews";
import { loadStationSetup } from "./stations/stationSetup";
import { useAutomaticPrint } from "./useAutomaticPrint";

export { BT_NOT_CONNECTED_YET, BT_REFRESH_LIMIT_MS, PRINTED_BUT_NOT_MOVED, PRINT_FAILED } from "./printJob";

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
  /** Whose menu sorts the items into kitchen stations (read only on a computer with stations). */
  restaurantId?: string | null;
}

export function PrintOrderDialog({
  order,
  open,
  onOpenChange,
  autoPrint = false,
  silent = false,
  onPrintSuccess,
  onRequireInteractive,
  restaurantId = null,
}: PrintOrderDialogProps) {
  const bt = useBluetoothPrinter();
  const [destinations] = useState(listPrintDestinations);
  const [selected, setSelected] = useState<PrintDestinationId | null>(() => destinations[0]?.id ?? null);
  const [paperWidth, setPaperWidth] = useState<58 | 80>(80);
  const [printing, setPrinting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [destinationFixed, setDestinationFixed] = useState(false);
  const printingRef = useRef(false);
  const bluetoothUsable = canUseBluetooth();
  const wiredUsable = canUseSerial() || canUseCups();

  // --- opening: preferences, Bluetooth state, wired check ---
  const { prefsLoaded, autoMode, wired, setWired, btRefreshed, stationSetup } = usePrintOpening(open, {
    defaultDestination: (id) => {
      if (id && !destinationFixed && destinations.some((entry) => entry.id === id)) setSelected(id);
    },
    // Bluetooth keeps its own printer's width (a print stores it back there);
    // the wired destination picks this width up through the follow rule.
    wiredWidth: (width) => {
      if (width !== null && selected !== "bluetooth-native" && selected !== "wired-native")
        setPaperWidth(width);
    },
    refreshBluetooth: () => bt.refresh(),
    loadStationSetup: () => loadStationSetup(restaurantId),
  });
  const [wasOpen, setWasOpen] = useState(open);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (!open) setDestinationFixed(false);
  }

  const ticket = useMemo(() => (order ? ticketFromOrder(order) : null), [order]);
  const previewBytes = useMemo(
    () => (ticket ? encodeTicket(ticket, { paperWidth }) : null),
    [ticket, paperWidth],
  );
  const stationPreviews = useStationPreviews(order, ticket, stationSetup, paperWidth);
  const destination = destinations.find((entry) => entry.id === selected) ?? null;

  // --- readiness ---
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

  // --- printing ---
  const print = async (closeOnSuccess: boolean): Promise<boolean> => {
    if (!ticket || !destination || printingRef.current || printDisabled) return false;
    printingRef.current = true;
    setPrinting(true);
    try {
      const outcome = await runPrint({
        ticket,
        destination,
        paperWidth,
        bt,
        wired,
        silent,
        onPrintSuccess,
        onRequireInteractive,
        stations: order && stationSetup ? stationRunOf(order, stationSetup) : null,
      });
      if (!outcome.ok) {
        setError(outcome.error);
        return false;
      }
      if (closeOnSuccess) onOpenChange(false);
      return true;
    } finally {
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
      void print(true);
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

          {stationPreviews !== null ? (
            <StationPreviews previews={stationPreviews} />
          ) : previewBytes !== null ? (
            <PaperPreview bytes={previewBytes} columns={columnsForWidth(paperWidth)} />
          ) : (
            <p className="text-sm text-slate-500">Selecione um pedido para imprimir.</p>
          )}

          <DialogFooter>
            <Button variant="outline" onClick={close}>
              Fechar
            </Button>
            <Button disabled={printDisabled} onClick={() => void print(false)}>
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
