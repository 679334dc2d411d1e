import { useState } from "react";
import { Button } from "../../components/Button";
import { Spinner } from "../../components/Spinner";
import { BluetoothSettings } from "./BluetoothSettings";
import { Card, Choice, type ChoiceOption } from "./Choice";
import { DiagnosticsSection } from "./DiagnosticsSection";
import { StationsSection, type MenuCategory } from "./StationsSection";
import { UsbSettings } from "./UsbSettings";
import { usbTransportUsable, useDefaultPrinter } from "./useDefaultPrinter";
import type { AutoConnectMode } from "../printPrefs";

type Section = "bluetooth" | "usb" | "stations";

/** The printing tab of the restaurant page; `categories` are the menu's, for the kitchen stations. */
export function PrintingSettings({ categories = [] }: { categories?: readonly MenuCategory[] }) {
  const [section, setSection] = useState<Section>("bluetooth");
  const usb = usbTransportUsable();
  const open = usb || section === "stations" ? section : "bluetooth";
  return (
    <div className="flex flex-col gap-4" data-testid="printing-settings">
      <DefaultPrinterCard usb={usb} />
      <div className="flex gap-2" role="group" aria-label="Seção">
        <SectionButton
          label="Bluetooth"
          active={open === "bluetooth"}
          onClick={() => setSection("bluetooth")}
        />
        {usb && <SectionButton label="USB" active={open === "usb"} onClick={() => setSection("usb")} />}
        <SectionButton label="Estações" active={open === "stations"} onClick={() => setSection("stations")} />
      </div>
      {open === "bluetooth" ? (
        <BluetoothSettings />
      ) : open === "usb" ? (
        <UsbSettings />
      ) : (
        <StationsSection categories={categories} />
      )}
      <DiagnosticsSection />
    </div>
  );
}

function SectionButton({ label, active, onClick }: { label: string; active: boolean; onClick: () => void }) {
  return (
    <Button variant={active ? "default" : "outline"} aria-pressed={active} onClick={onClick}>
      {label}
    </Button>
  );
}

function DefaultPrinterCard({ usb }: { usb: boolean }) {
  const printer = useDefaultPrinter();
  const options: ChoiceOption<AutoConnectMode>[] = [
    { value: "bluetooth", label: "Bluetooth" },
    ...(usb ? [{ value: "usb" as const, label: "USB" }] : []),
    { value: "none", label: "Definir na hora" },
  ];
  return (
    <Card title="Impressora padrão">
      <p className="text-sm text-slate-600">
        Usada nas comandas (manual e auto-aceitar) e para conectar ao abrir o app. Trocar o destino só numa
        impressão avulsa não altera esta padrão.
      </p>
      {printer.loading ? (
        <Spinner label="Carregando impressora padrão" />
      ) : (
        <Choice
          label="Impressora padrão"
          value={printer.mode}
          options={options}
          onChange={(value) => void printer.choose(value)}
          disabled={printer.saving}
          busyText={printer.saving ? "Salvando…" : null}
        />
      )}
      {printer.error && (
        <p role="alert" className="text-sm text-red-700">
          {printer.error}
        </p>
      )}
    </Card>
  );
}
