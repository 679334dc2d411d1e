import { Badge } from "../../components/Badge";
import { Button } from "../../components/Button";
import { ErrorPanel } from "../../components/ErrorPanel";
import type { UsbPort } from "../serial";
import { Card, Notice, PaperWidthCard } from "./Choice";
import { deviceHint, PermissionHint } from "./PermissionHint";
import { TestTicketPreview } from "./TestTicketPreview";
import { samePath, useSerialPanel, type SerialPanelModel } from "./useSerialPanel";

const Mono = ({ children }: { children: string }) => <span className="font-mono">{children}</span>;

export function SerialUsbPanel() {
  const model = useSerialPanel();
  const disabled = model.busy !== null;
  return (
    <section aria-label="Porta serial USB" className="flex flex-col gap-4" data-testid="serial-usb-panel">
      {model.error && <ErrorPanel title="USB" description={model.error} />}
      <Card title="Porta serial USB">
        <p className="text-sm text-slate-600">
          Se a térmica aparecer como porta <Mono>cu.usbserial*</Mono> / <Mono>usbmodem*</Mono>, conecte aqui.
          Portas Bluetooth (<Mono>cu.BT-*</Mono>) ficam na aba Bluetooth.
        </p>
        <p className="text-xs text-slate-500">
          1) Ligue a impressora e o cabo · 2) Atualizar · 3) Conectar (aceite a permissão USB) · 4) Testar
          impressão.
        </p>
        <p className="text-sm text-slate-800" data-testid="serial-connection">
          {model.connectedPath
            ? `Conectada: ${model.status?.name || model.connectedPath} · ${model.width} mm`
            : "Nenhuma porta conectada. Escolha uma porta abaixo e clique em Conectar."}
        </p>
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" disabled={disabled} onClick={() => void model.refresh()}>
            Atualizar portas
          </Button>
          {model.connectedPath && (
            <Button variant="outline" disabled={disabled} onClick={() => void model.disconnect()}>
              Desconectar
            </Button>
          )}
          <Button disabled={disabled || !model.connectedPath} onClick={() => void model.testPrint()}>
            Testar impressão
          </Button>
        </div>
        <Notice text={model.notice} />
        <TestTicketPreview ticket={model.tested} />
      </Card>
      <PaperWidthCard
        note="Padrão para todas as impressões nesta impressora USB."
        width={model.width}
        onChange={(width) => void model.changeWidth(width)}
        disabled={disabled}
      />
      <PortList model={model} disabled={disabled} />
    </section>
  );
}

function PortList({ model, disabled }: { model: SerialPanelModel; disabled: boolean }) {
  return (
    <Card title="Portas disponíveis">
      {model.ports.length === 0 ? (
        <p className="text-sm text-slate-500">
          Nenhuma porta serial/USB encontrada. Conecte a impressora, aguarde o sistema reconhecer e clique em
          Atualizar portas.
        </p>
      ) : (
        <ul className="flex flex-col gap-2">
          {model.ports.map((port) => (
            <PortRow key={port.path} port={port} model={model} disabled={disabled} />
          ))}
        </ul>
      )}
    </Card>
  );
}

function PortRow({ port, model, disabled }: { port: UsbPort; model: SerialPanelModel; disabled: boolean }) {
  const connected = samePath(port.path, model.connectedPath);
  const preferred = !connected && model.preferred?.path === port.path;
  const hint = deviceHint(
    model.failure,
    connected ? ["test", `connect:${port.path}`] : [`connect:${port.path}`],
  );
  return (
    <li
      data-path={port.path}
      className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-slate-200 p-3"
    >
      <div className="flex min-w-0 flex-col gap-1">
        <span className="font-medium text-slate-900">{port.name}</span>
        <span className="font-mono text-xs break-all text-slate-500">{port.path}</span>
        <div className="flex flex-wrap gap-1">
          <Badge variant="outline">{port.portType}</Badge>
          {connected && <Badge variant="success">Conectada</Badge>}
          {preferred && <Badge>Preferida</Badge>}
        </div>
      </div>
      {connected ? (
        <Button size="sm" variant="outline" disabled={disabled} onClick={() => void model.testPrint()}>
          Testar
        </Button>
      ) : (
        <Button size="sm" variant="outline" disabled={disabled} onClick={() => void model.connect(port)}>
          Conectar
        </Button>
      )}
      <PermissionHint hint={hint} />
    </li>
  );
}
