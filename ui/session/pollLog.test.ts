import { describe, expect, it } from "vitest";
import { createPollLog } from "./pollLog";

describe("poll log", () => {
  it("writes the first failure, a changed one and the recovery, not every failed run", () => {
    const lines: [string, string, string][] = [];
    const log = createPollLog("lista de pedidos", (tag, message, level) => lines.push([tag, message, level]));
    log.succeeded();
    log.failed("Sem conexão com o servidor.");
    log.failed("Sem conexão com o servidor.");
    log.failed("Sem conexão com o servidor.");
    log.failed("O servidor demorou para responder.");
    log.succeeded();
    log.succeeded();
    log.failed("Sem conexão com o servidor.");
    expect(lines).toEqual([
      ["poll", "lista de pedidos: falha (1ª seguida): Sem conexão com o servidor.", "warn"],
      ["poll", "lista de pedidos: falha (4ª seguida): O servidor demorou para responder.", "warn"],
      ["poll", "lista de pedidos: voltou a responder após 4 falha(s)", "info"],
      ["poll", "lista de pedidos: falha (1ª seguida): Sem conexão com o servidor.", "warn"],
    ]);
  });
});
