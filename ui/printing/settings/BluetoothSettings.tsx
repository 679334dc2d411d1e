import { Button } from "../../components/Button";
import { ErrorPanel } from "../../components/ErrorPanel";
import { BluetoothDeviceList } from "./BluetoothDeviceList";
import { Card, PaperWidthCard } from "./Choice";
import { TestTicketPreview } from "./TestTicketPreview";
import { useBluetoothSettings, type BluetoothSettingsModel } from "./useBluetoothSettings";

export function BluetoothSettings() {
  const model = useBluetoothSettings();
  const disabled = model.busy !== null;
  const note =
    "Padrão para todas as impressões nesta impressora Bluetooth." +
    (model.preferred ? "" : " Defina uma preferida para salvar.");
  return (
    <div className="flex flex-col gap-4" data-testid="bluetooth-settings">
      {model.error && <ErrorPanel title="Bluetooth" description={model.error} />}
      <AdapterCard model={model} disabled={disabled} />
      <TestTicketPreview ticket={model.tested} />
      <PaperWidthCard
        note={note}
        width={model.width}
        onChange={(width) => void model.changeWidth(width)}
        disabled={disabled}
      />
      <BluetoothDeviceList
        devices={model.devices}
        status={model.status}
        preferred={model.preferred}
        disabled={disabled}
        onPair={(device) => void model.pair(device)}
        onConnect={(device) => void model.connect(device)}
        onPrefer={(device) => void model.prefer(device)}
        onTest={(device) => void model.testPrint(device)}
      />
    </div>
  );
}

function adapterLine(model: BluetoothSettingsModel): string | null {
  if (!model.adapter) return null;
  if (!model.adapter.powered) return "Bluetooth desligado. Ligue o adapter do sistema.";
  return `${model.adapter.name || "Bluetooth"} ligado (${model.adapter.platform})`;
}

function AdapterCard({ model, disabled }: { model: BluetoothSettingsModel; disabled: boolean }) {
  const { status, preferred } = model;
  const connected = Boolean(status?.connected);
  return (
    <Card title="Adapter">
      {adapterLine(model) && <p className="text-sm text-slate-800">{adapterLine(model)}</p>}
      <p className="text-xs text-slate-500">
        Impressoras com Bluetooth + USB: sem cabo use esta aba; com cabo (USB-C/USB-A) use a aba USB e ignore
        portas cu.BT-*.
      </p>
      <p className="text-sm text-slate-800" data-testid="bt-connection">
        {connected
          ? `Conectado: ${status?.deviceName || status?.deviceId || ""}`
          : "Nenhuma impressora conectada."}
      </p>
      {preferred && (
        <p className="text-sm text-slate-800" data-testid="bt-preferred">
          {`Preferida: ${preferred.name} · padrão ${model.width} mm · conecta ao abrir o app · única conectada vira preferida`}
        </p>
      )}
      <div className="flex flex-wrap gap-2">
        <Button
          variant="outline"
          disabled={disabled}
          onClick={() => void (model.scanning ? model.stopScan() : model.startScan())}
        >
          {model.scanning ? "Parar scan" : "Escanear"}
        </Button>
        {connected && (
          <Button variant="outline" disabled={disabled} onClick={() => void model.disconnect()}>
            Desconectar
          </Button>
        )}
      </div>
    </Card>
  );
}
