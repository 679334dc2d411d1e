import { Badge } from "../../components/Badge";
import { Button } from "../../components/Button";
import { ErrorPanel } from "../../components/ErrorPanel";
import type { CupsPrinter, CupsUsbDevice } from "../cups";
import { Card, Notice, PaperWidthCard } from "./Choice";
import { TestTicketPreview } from "./TestTicketPreview";
import { useSystemQueues, type SystemQueuesModel } from "./useSystemQueues";
import { deviceHint, PermissionHint } from "./PermissionHint";

export function SystemQueuePanel() {
  const model = useSystemQueues();
  const disabled = model.busy !== null;
  return (
    <section
      aria-label="Fila do sistema (USB)"
      className="flex flex-col gap-4"
      data-testid="system-queue-panel"
    >
      {model.error && <ErrorPanel title="USB / fila do sistema" description={model.error} />}
      <Card title="Fila do sistema (USB)">
        <p className="text-sm text-slate-600">
          Impressoras USB detectadas pelo macOS entram como fila do sistema. Se houver só uma fila, ela fica
          preferida automaticamente. Se a térmica também tiver Bluetooth, use a aba Bluetooth quando o cabo
          falhar.
        </p>
        <DriverStatus model={model} />
        {model.preferred && (
          <p className="text-sm text-slate-800" data-testid="cups-preferred">
            {`Preferida: ${model.preferred.displayName} · ${model.width} mm`}
          </p>
        )}
        <Notice text={model.notice} />
        <TestTicketPreview ticket={model.tested} />
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" disabled={disabled} onClick={() => void model.openDriverPage()}>
            Baixar driver de recibo
          </Button>
          <Button variant="outline" disabled={disabled} onClick={() => void model.openSystemPrinters()}>
            Ajustes &gt; Impressoras
          </Button>
          <Button variant="outline" disabled={disabled} onClick={() => void model.refresh()}>
            Atualizar lista
          </Button>
          {model.preferred && (
            <Button disabled={disabled} onClick={() => void model.testPreferred()}>
              Testar impressão
            </Button>
          )}
        </div>
      </Card>
      <PaperWidthCard
        note="Usada no PPD ao adicionar a fila e nas impressões ESC/POS."
        width={model.width}
        onChange={(width) => void model.changeWidth(width)}
        disabled={disabled}
      />
      <UnqueuedDevices model={model} disabled={disabled} />
      <QueueList model={model} disabled={disabled} />
    </section>
  );
}

function DriverStatus({ model }: { model: SystemQueuesModel }) {
  const { driver } = model;
  return (
    <div className="flex flex-col gap-1 text-sm text-slate-700">
      <p>{driver ? driver.hint : "Carregando status do driver…"}</p>
      {driver && (
        <p>
          {`Sistema: ${driver.cupsAvailable ? "ok" : "indisponível"}`} ·{" "}
          {`Driver de recibo: ${driver.xprinterDriverDetected ? "detectado" : "não detectado"}`}
        </p>
      )}
    </div>
  );
}

function UnqueuedDevices({ model, disabled }: { model: SystemQueuesModel; disabled: boolean }) {
  const waiting = model.usbDevices.filter((device) => !device.queued);
  if (waiting.length === 0) return null;
  const driverDetected = Boolean(model.driver?.xprinterDriverDetected);
  return (
    <Card title="USB detectadas (ainda sem fila)">
      <p className="text-sm text-slate-600">
        Aparecem no macOS, mas ainda sem fila. Adicione a fila com o driver de recibo para imprimir ESC/POS.
      </p>
      {!driverDetected && waiting.some((device) => device.isThermal) && (
        <p role="alert" className="text-sm text-amber-800">
          Instale o driver de recibo antes de adicionar a fila.
        </p>
      )}
      <ul className="flex flex-col gap-2">
        {waiting.map((device: CupsUsbDevice) => (
          <li
            key={device.uri}
            data-uri={device.uri}
            className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-slate-200 p-3"
          >
            <div className="flex min-w-0 flex-col gap-1">
              <span className="font-medium text-slate-900">{device.displayName}</span>
              <span className="font-mono text-xs break-all text-slate-500">{device.uri}</span>
              <Badge variant={device.isThermal ? "warning" : "secondary"}>
                {device.isThermal ? "Térmica ESC/POS" : "USB Printer"}
              </Badge>
            </div>
            <Button
              size="sm"
              disabled={disabled || !driverDetected}
              onClick={() => void model.addQueue(device)}
            >
              Adicionar fila
            </Button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

function QueueList({ model, disabled }: { model: SystemQueuesModel; disabled: boolean }) {
  const hasWaiting = model.usbDevices.some((device) => !device.queued);
  return (
    <Card title="Filas USB do sistema">
      {model.queues.length === 0 ? (
        <p className="text-sm text-slate-500">
          {hasWaiting
            ? "Nenhuma fila ainda. Use “Adicionar fila” acima, ou em Ajustes → Impressoras escolha o software de recibo ESC/POS."
            : "Nenhuma fila. Conecte a térmica USB, instale o driver de recibo e atualize."}
        </p>
      ) : (
        <ul className="flex flex-col gap-2">
          {model.queues.map((queue) => (
            <QueueRow key={queue.name} queue={queue} model={model} disabled={disabled} />
          ))}
        </ul>
      )}
    </Card>
  );
}

function QueueRow({
  queue,
  model,
  disabled,
}: {
  queue: CupsPrinter;
  model: SystemQueuesModel;
  disabled: boolean;
}) {
  const preferred = model.preferred?.name === queue.name;
  const hint = deviceHint(model.failure, preferred ? ["test", `test:${queue.name}`] : [`test:${queue.name}`]);
  return (
    <li
      data-queue={queue.name}
      className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-slate-200 p-3"
    >
      <div className="flex min-w-0 flex-col gap-1">
        <span className="font-medium text-slate-900">{queue.displayName}</span>
        <span className="font-mono text-xs text-slate-500">{queue.name}</span>
        {queue.deviceUri && (
          <span className="font-mono text-xs break-all text-slate-500">{queue.deviceUri}</span>
        )}
        <div className="flex flex-wrap gap-1">
          {queue.isXprinter && <Badge variant="warning">Térmica ESC/POS</Badge>}
          {queue.ppdModel && <Badge variant="outline">{`PPD: ${queue.ppdModel}`}</Badge>}
          {queue.needsPpdRepair && (
            <Badge variant="destructive">PPD de etiqueta — corrigir para recibo</Badge>
          )}
          {queue.isReceiptPpd && <Badge variant="success">Recibo ESC/POS</Badge>}
          <Badge variant="secondary">{queue.accepting ? "Aceitando jobs" : "Pausada"}</Badge>
          {preferred && <Badge>Preferida</Badge>}
        </div>
      </div>
      <div className="flex flex-wrap gap-2">
        {(queue.needsPpdRepair || !queue.isReceiptPpd) && (
          <Button size="sm" variant="outline" disabled={disabled} onClick={() => void model.repair(queue)}>
            Corrigir PPD
          </Button>
        )}
        <Button size="sm" variant="outline" disabled={disabled} onClick={() => void model.preferQueue(queue)}>
          Preferida
        </Button>
        <Button size="sm" variant="outline" disabled={disabled} onClick={() => void model.testQueue(queue)}>
          Testar
        </Button>
      </div>
      <PermissionHint hint={hint} />
    </li>
  );
}
