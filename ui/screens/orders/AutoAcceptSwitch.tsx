// The header's switch for automatic acceptance; in a plain browser a link to the app download.

import { useState } from "react";
import { TriangleAlert } from "lucide-react";
import { ConfirmDialog } from "../../components/ConfirmDialog";
import { Switch } from "../../components/Switch";
import { Hint } from "../../components/Tooltip";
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

/** The question asked before turning automatic acceptance on over a backlog of pending orders. */
export function backlogQuestion(count: number, printerReady: boolean | null): string {
  const accepted =
    count === 1 ? "1 pedido pendente será aceito agora" : `${count} pedidos pendentes serão aceitos agora`;
  if (printerReady !== true) return `${accepted}, sem impressão. Continuar?`;
  return `${accepted} e ${count === 1 ? "terá" : "terão"} a comanda impressa. Continuar?`;
}

export function AutoAcceptSwitch() {
  const { autoAcceptOrders, setAutoAcceptOrders, kitchenPrinterConfigured, countAutoAcceptBacklog } =
    useOrders();
  // The question is fixed when asked: orders arriving meanwhile do not change what was agreed to.
  const [question, setQuestion] = useState<string | null>(null);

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

  const toggle = (on: boolean) => {
    const backlog = on ? countAutoAcceptBacklog() : 0;
    if (backlog === 0) setAutoAcceptOrders(on);
    else setQuestion(backlogQuestion(backlog, kitchenPrinterConfigured));
  };

  return (
    <>
      <Hint label={autoAcceptHint(autoAcceptOrders, kitchenPrinterConfigured)}>
        <label className="flex items-center gap-2 text-xs font-medium text-slate-600">
          {kitchenPrinterConfigured === false && (
            <TriangleAlert className="size-4 text-amber-500" aria-label="Sem impressora" />
          )}
          <Switch
            checked={autoAcceptOrders}
            onCheckedChange={toggle}
            aria-label="Auto-Aceitar"
            data-testid="auto-accept-switch"
          />
          <span className="hidden lg:inline">Auto-Aceitar</span>
        </label>
      </Hint>
      <ConfirmDialog
        open={question !== null}
        onOpenChange={(open) => {
          if (!open) setQuestion(null);
        }}
        title="Ativar auto-aceitar"
        description={question}
        onConfirm={() => {
          setQuestion(null);
          setAutoAcceptOrders(true);
        }}
      />
    </>
  );
}
