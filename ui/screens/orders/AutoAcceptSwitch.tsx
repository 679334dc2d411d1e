// The header's switch for automatic acceptance; in a plain browser a link to the app download.

import { TriangleAlert } from "lucide-react";
import { Switch } from "../../components/switch";
import { Hint } from "../../components/tooltip";
import { buildSettings } from "../../config/buildSettings";
import { hasNativeBridge } from "../../native/bridge";
import { useOrders } from "./OrdersProvider";

export function downloadPageUrl(storefrontBaseUrl: string = buildSettings.storefrontBaseUrl): string {
  return `${storefrontBaseUrl.replace(/\/+$/, "")}/pt-BR/download`;
}

export function autoAcceptHint(on: boolean, printerReady: boolean | null): string {
  if (printerReady === false) {
    return on
      ? "Auto-aceitar ativo, mas nenhuma impressora está configurada e conectada — as comandas não serão impressas automaticamente."
      : "Nenhuma impressora configurada e conectada. Ao ativar, os pedidos vão para Em preparo sem imprimir a comanda.";
  }
  return on
    ? "Imprime a comanda automaticamente; só vai para Em preparo se a impressão concluir."
    : "Ativar auto-aceitar (imprimir e preparar)";
}

export function AutoAcceptSwitch() {
  const { autoAcceptOrders, setAutoAcceptOrders, kitchenPrinterConfigured } = useOrders();

  if (!hasNativeBridge()) {
    return (
      <Hint label="Impressão automática não funciona no navegador. Baixe o app Kuvari para auto-aceitar e imprimir sem intervenção.">
        <a
          href={downloadPageUrl()}
          target="_blank"
          rel="noopener noreferrer"
          data-testid="auto-accept-download"
          className="flex items-center gap-2 text-xs font-medium text-slate-500"
        >
          <Switch checked={false} disabled aria-label="Auto-Aceitar" tabIndex={-1} />
          <span className="hidden lg:inline">Auto-Aceitar</span>
        </a>
      </Hint>
    );
  }

  return (
    <Hint label={autoAcceptHint(autoAcceptOrders, kitchenPrinterConfigured)}>
      <label className="flex items-center gap-2 text-xs font-medium text-slate-600">
        {kitchenPrinterConfigured === false && (
          <TriangleAlert className="size-4 text-amber-500" aria-label="Sem impressora" />
        )}
        <Switch
          checked={autoAcceptOrders}
          onCheckedChange={setAutoAcceptOrders}
          aria-label="Auto-Aceitar"
          data-testid="auto-accept-switch"
        />
        <span className="hidden lg:inline">Auto-Aceitar</span>
      </label>
    </Hint>
  );
}
