// The parts of the print dialog that tell the operator what a printer needs, with a way to the
// printer settings.

import { useInRouterContext, useNavigate } from "react-router";
import { Button } from "../components/Button";
import { Spinner } from "../components/Spinner";
import type { BluetoothPrinterState } from "./BluetoothPrinterProvider";
import { canUseCups } from "./nativeCall";
import type { PrintReadiness, WiredState } from "./printJob";

const SETTINGS_PATH = "/profile?tab=printing";

export function SettingsButton({ label, onLeave }: { label: string; onLeave: () => void }) {
  return useInRouterContext() ? (
    <RouterSettingsButton label={label} onLeave={onLeave} />
  ) : (
    <Button
      variant="outline"
      size="sm"
      onClick={() => {
        onLeave();
        window.location.assign(SETTINGS_PATH);
      }}
    >
      {label}
    </Button>
  );
}

function RouterSettingsButton({ label, onLeave }: { label: string; onLeave: () => void }) {
  const navigate = useNavigate();
  return (
    <Button
      variant="outline"
      size="sm"
      onClick={() => {
        onLeave();
        void navigate(SETTINGS_PATH);
      }}
    >
      {label}
    </Button>
  );
}

export function BluetoothStatePanel({
  bt,
  readiness,
  onLeave: close,
}: {
  bt: BluetoothPrinterState;
  readiness: PrintReadiness;
  onLeave: () => void;
}) {
  const { btWaiting, btFailed, btWithoutPreferred, btDisconnected } = readiness;
  return (
    <div className="rounded-md border border-slate-200 bg-slate-50 p-3 text-sm text-slate-700">
      {btWaiting && (
        <p className="flex items-center gap-2">
          <Spinner />
          {`Conectando à impressora Bluetooth${bt.deviceName ? ` (${bt.deviceName})` : ""}…`}
        </p>
      )}
      {bt.isConnected && <p>{`Conectada${bt.deviceName ? `: ${bt.deviceName}` : ""}`}</p>}
      {btFailed && (
        <div className="grid gap-2">
          <p>{bt.error || "Falha ao conectar à impressora Bluetooth."}</p>
          <div className="flex gap-2">
            <Button size="sm" disabled={bt.isConnecting} onClick={() => void bt.connect()}>
              {bt.isConnecting && <Spinner />}
              Tentar novamente
            </Button>
            <SettingsButton label="Configurar…" onLeave={close} />
          </div>
        </div>
      )}
      {btWithoutPreferred && (
        <div className="grid gap-2">
          <p>Nenhuma impressora preferida. Configure em Loja &gt; Impressão &gt; Bluetooth.</p>
          <div>
            <SettingsButton label="Configurar Bluetooth…" onLeave={close} />
          </div>
        </div>
      )}
      {btDisconnected && (
        <div className="grid gap-2">
          <p>{`Impressora desconectada${bt.preferred ? ` (${bt.preferred.name})` : ""}.`}</p>
          <div>
            <Button size="sm" onClick={() => void bt.connect()}>
              Tentar novamente
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}

export function WiredNotReadyPanel({ wired, onLeave: close }: { wired: WiredState; onLeave: () => void }) {
  return (
    <div className="grid gap-2 rounded-md border border-amber-200 bg-amber-50 p-3 text-sm text-amber-900">
      <p>
        {canUseCups() && !wired.cupsQueue
          ? "Nenhuma fila USB do sistema preferida. Em Loja > Impressão > USB, adicione a fila ou marque a preferida (com uma única fila isso é automático)."
          : wired.serialPort
            ? "Impressora USB desconectada. Abra Loja > Impressão > USB e clique em Conectar na porta serial."
            : "Nenhuma impressora USB pronta. Em Loja > Impressão > USB, configure a fila do sistema ou conecte a porta serial."}
      </p>
      <div>
        <SettingsButton label="Configurar USB…" onLeave={close} />
      </div>
    </div>
  );
}
