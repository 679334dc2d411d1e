import { describe, expect, it } from "vitest";
import { autoAcceptHint, downloadPageUrl } from "./AutoAcceptSwitch";
import { DEFAULT_ORDERS_POLL_MS, resolveOrdersPollMs } from "./config";

describe("order poll period", () => {
  it.each([
    [undefined, undefined, DEFAULT_ORDERS_POLL_MS],
    [undefined, "1500", 1500],
    [750, "1500", 750],
    ["abc", "-3", DEFAULT_ORDERS_POLL_MS],
    [0, undefined, DEFAULT_ORDERS_POLL_MS],
    [5, undefined, 200],
  ])("runtime %j, build %j → %d ms", (runtime, env, expected) => {
    expect(resolveOrdersPollMs(runtime, env)).toBe(expected);
  });
});

describe("automatic-acceptance switch", () => {
  it("explains what the switch does with and without a printer", () => {
    expect(autoAcceptHint(true, false)).toMatch(/^Auto-aceitar ativo, mas nenhuma impressora/);
    expect(autoAcceptHint(false, false)).toMatch(/^Nenhuma impressora configurada e conectada\. Ao ativar/);
    expect(autoAcceptHint(true, true)).toBe(
      "Imprime a comanda automaticamente; só vai para Em preparo se a impressão concluir.",
    );
    expect(autoAcceptHint(false, null)).toBe("Ativar auto-aceitar (imprimir e preparar)");
    expect(downloadPageUrl("https://loja.kuvari.app/")).toBe("https://loja.kuvari.app/pt-BR/download");
  });
});
