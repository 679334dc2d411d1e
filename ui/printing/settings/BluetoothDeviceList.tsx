import { Badge } from "../../components/Badge";
import { Button } from "../../components/Button";
import { cn } from "../../components/cn";
import type { BtConnectionStatus, BtDevice, PreferredDevice } from "../bluetooth";
import { Card } from "./Choice";
import { groupDevices, isConnectedTo, type DeviceGroupId } from "./deviceGroups";

const GROUPS: Record<DeviceGroupId, { title: string; description: string; whenEmpty: string | null }> = {
  available: {
    title: "Disponíveis agora",
    description: "No alcance neste momento — inclusive impressoras já pareadas.",
    whenEmpty: "Nenhuma impressora no alcance. Toque em Escanear com a térmica ligada e perto.",
  },
  pairedSilent: {
    title: "Pareadas sem sinal",
    description: "Já pareadas no aparelho, mas não respondem agora.",
    whenEmpty: null,
  },
  others: { title: "Outros", description: "Encontrados, sem vínculo ainda.", whenEmpty: null },
};

export interface BluetoothDeviceListProps {
  devices: readonly BtDevice[];
  status: BtConnectionStatus | null;
  preferred: PreferredDevice | null;
  disabled: boolean;
  onPair: (device: BtDevice) => void;
  onConnect: (device: BtDevice) => void;
  onPrefer: (device: BtDevice) => void;
  onTest: (device: BtDevice) => void;
}

export function BluetoothDeviceList(props: BluetoothDeviceListProps) {
  const { devices, status } = props;
  return (
    <Card title="Dispositivos">
      <p className="text-sm text-slate-600">
        Escaneie para listar o que está no alcance agora. Impressoras já pareadas também entram em Disponíveis
        quando respondem.
      </p>
      {devices.length === 0 ? (
        <p className="text-sm text-slate-500">
          Nenhum dispositivo listado. Inicie um scan ou pareie a impressora no sistema e atualize.
        </p>
      ) : (
        groupDevices(devices, status).map((group) => {
          const text = GROUPS[group.id];
          if (group.devices.length === 0 && !text.whenEmpty) return null;
          return (
            <section
              key={group.id}
              aria-label={text.title}
              data-group={group.id}
              className="flex flex-col gap-2"
            >
              <h4 className="flex items-center gap-2 text-sm font-semibold text-slate-900">
                {text.title} <Badge variant="secondary">{group.devices.length}</Badge>
              </h4>
              <p className="text-xs text-slate-500">{text.description}</p>
              {group.devices.length === 0 ? (
                <p className="text-sm text-slate-500">{text.whenEmpty}</p>
              ) : (
                <ul className="flex flex-col gap-2">
                  {group.devices.map((device) => (
                    <DeviceRow
                      key={device.id}
                      device={device}
                      inRange={group.id === "available"}
                      {...props}
                    />
                  ))}
                </ul>
              )}
            </section>
          );
        })
      )}
    </Card>
  );
}

function DeviceRow({
  device,
  inRange,
  status,
  preferred,
  disabled,
  onPair,
  onConnect,
  onPrefer,
  onTest,
}: BluetoothDeviceListProps & { device: BtDevice; inRange: boolean }) {
  const connected = isConnectedTo(status, device);
  return (
    <li
      data-device-id={device.id}
      className={cn(
        "flex flex-wrap items-center justify-between gap-3 rounded-md border border-slate-200 p-3",
        inRange && device.isLikelyThermal && "border-emerald-300 bg-emerald-50",
      )}
    >
      <div className="flex min-w-0 flex-col gap-1">
        <span className="font-medium text-slate-900">{device.name}</span>
        <span className="font-mono text-xs text-slate-500">{device.id}</span>
        <div className="flex flex-wrap gap-1">
          <Badge variant={inRange ? "success" : "outline"}>
            {inRange ? "No alcance" : "Sem sinal agora"}
          </Badge>
          {device.isLikelyThermal && <Badge variant="warning">Provável térmica</Badge>}
          <Badge variant="secondary">{device.paired ? "Pareado" : "Não pareado"}</Badge>
          {connected && <Badge variant="success">Conectado</Badge>}
          {preferred?.id === device.id && <Badge>Preferida</Badge>}
          {typeof device.rssi === "number" && <Badge variant="outline">{device.rssi} dBm</Badge>}
        </div>
      </div>
      <div className="flex flex-wrap gap-2">
        {!device.paired && (
          <Button size="sm" variant="outline" disabled={disabled} onClick={() => onPair(device)}>
            Parear
          </Button>
        )}
        <Button
          size="sm"
          variant={inRange ? "default" : "outline"}
          disabled={disabled}
          onClick={() => onConnect(device)}
        >
          Conectar
        </Button>
        <Button size="sm" variant="outline" disabled={disabled} onClick={() => onPrefer(device)}>
          Preferida
        </Button>
        {connected && (
          <Button size="sm" variant="outline" disabled={disabled} onClick={() => onTest(device)}>
            Testar
          </Button>
        )}
      </div>
    </li>
  );
}
