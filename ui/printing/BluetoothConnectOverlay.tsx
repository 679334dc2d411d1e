// Status card over whatever screen is open while the Bluetooth printer connects
// or after it failed; only the card takes clicks.

import { LoaderCircle, TriangleAlert } from "lucide-react";
import { Button } from "../components/Button";
import { useBluetoothPrinter } from "./BluetoothPrinterProvider";

export function BluetoothConnectOverlay() {
  const bluetooth = useBluetoothPrinter();
  if (!bluetooth.supported || (bluetooth.phase !== "connecting" && bluetooth.phase !== "error")) return null;
  const connecting = bluetooth.phase === "connecting";
  return (
    <div className="pointer-events-none fixed inset-0 z-[60] flex items-center justify-center p-4">
      <div
        role={connecting ? "status" : "alert"}
        aria-live="polite"
        className="pointer-events-auto w-full max-w-sm rounded-lg border border-slate-200 bg-white p-5 shadow-xl"
      >
        <div className="flex items-start gap-3">
          {connecting ? (
            <LoaderCircle className="mt-0.5 size-5 shrink-0 animate-spin text-brand-ink" aria-hidden />
          ) : (
            <TriangleAlert className="mt-0.5 size-5 shrink-0 text-amber-500" aria-hidden />
          )}
          <div className="grid gap-1">
            <p className="font-semibold text-slate-900">
              {connecting ? "Conectando à impressora Bluetooth…" : "Falha ao conectar à impressora Bluetooth"}
            </p>
            <p className="text-sm text-slate-600">
              {connecting
                ? bluetooth.deviceName
                  ? `Tentando conectar em ${bluetooth.deviceName}. Você pode cancelar e continuar usando o app.`
                  : "Você pode cancelar e continuar usando o app."
                : bluetooth.error || "A impressão Bluetooth ficará indisponível até reconectar."}
            </p>
          </div>
        </div>
        <div className="mt-4 flex justify-end gap-2">
          {connecting ? (
            <Button variant="outline" size="sm" onClick={bluetooth.cancelConnect}>
              Cancelar
            </Button>
          ) : (
            <>
              <Button variant="outline" size="sm" onClick={bluetooth.dismissError}>
                Fechar
              </Button>
              <Button size="sm" onClick={() => void bluetooth.connect()}>
                Tentar novamente
              </Button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
