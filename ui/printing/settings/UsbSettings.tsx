import { canUseCups, canUseSerial } from "../nativeCall";
import { Card } from "./Choice";
import { SerialUsbPanel } from "./SerialUsbPanel";
import { SystemQueuePanel } from "./SystemQueuePanel";

export function UsbSettings() {
  const cups = canUseCups();
  return (
    <div className="flex flex-col gap-4" data-testid="usb-settings">
      <Card title="USB">
        <p className="text-sm text-slate-600">
          {cups
            ? "Use a fila do sistema quando a térmica aparecer como impressora USB no macOS. Se o aparelho expor uma porta serial, conecte abaixo. Com uma única fila disponível, ela vira preferida automaticamente."
            : "Conecte a térmica por cabo USB/serial, escolha a porta e conecte."}
        </p>
      </Card>
      {cups && <SystemQueuePanel />}
      {canUseSerial() && <SerialUsbPanel />}
    </div>
  );
}
