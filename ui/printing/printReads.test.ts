import { afterEach, describe, expect, it, vi } from "vitest";
import { holdPrintReads, throughPrintReads } from "./printReads";

/** A fake app: counts what it was asked and answers from a table that a test may change. */
function app(answers: Record<string, unknown>) {
  const asked: string[] = [];
  const ask = (command: string, args: Record<string, unknown> = {}) =>
    throughPrintReads(command, args, async () => {
      asked.push(command);
      const answer = answers[command];
      if (answer instanceof Error) throw answer;
      return answer;
    });
  return { asked, ask };
}

let release: (() => void) | null = null;
afterEach(() => {
  release?.();
  release = null;
});

describe("reads during one print", () => {
  it("asks every time without a hold", async () => {
    const { asked, ask } = app({ cups_list_printers: [] });
    await ask("cups_list_printers");
    await ask("cups_list_printers");
    expect(asked).toEqual(["cups_list_printers", "cups_list_printers"]);
  });

  it("asks a stored record once per hold, and again after the hold ended", async () => {
    const { asked, ask } = app({ usb_get_preferred: { path: "/dev/ttyUSB0" } });
    release = holdPrintReads();
    await Promise.all([ask("usb_get_preferred"), ask("usb_get_preferred")]);
    expect(await ask("usb_get_preferred")).toEqual({ path: "/dev/ttyUSB0" });
    release();
    await ask("usb_get_preferred");
    expect(asked).toEqual(["usb_get_preferred", "usb_get_preferred"]);
  });

  it("always asks connection states", async () => {
    const { asked, ask } = app({ usb_connection_status: { connected: true } });
    release = holdPrintReads();
    await ask("usb_connection_status");
    await ask("usb_connection_status");
    expect(asked).toHaveLength(2);
  });

  it("answers a read with what our own write stored", async () => {
    const { asked, ask } = app({ cups_get_preferred: { name: "A" }, cups_set_preferred: null });
    release = holdPrintReads();
    await ask("cups_get_preferred");
    await ask("cups_set_preferred", { device: { name: "A", paperWidth: 58 } });
    expect(await ask("cups_get_preferred")).toEqual({ name: "A", paperWidth: 58 });
    expect(asked).toEqual(["cups_get_preferred", "cups_set_preferred"]);
  });

  it.each([
    ["a connect", "usb_connect", null],
    ["a failed write", "usb_set_preferred", new Error("Falha ao salvar impressora USB preferida.")],
  ])("asks again after %s", async (_label, command, answer) => {
    const { asked, ask } = app({ usb_get_preferred: { path: "/dev/a" }, [command]: answer });
    release = holdPrintReads();
    await ask("usb_get_preferred");
    await ask(command, { device: { path: "/dev/b" } }).catch(() => undefined);
    await ask("usb_get_preferred");
    expect(asked.filter((entry) => entry === "usb_get_preferred")).toHaveLength(2);
  });

  it("does not remember a failed read", async () => {
    const warn = vi.fn();
    const { asked, ask } = app({ bt_get_preferred: new Error("Falha ao ler impressora preferida.") });
    release = holdPrintReads();
    await ask("bt_get_preferred").catch(warn);
    await ask("bt_get_preferred").catch(warn);
    expect(asked).toHaveLength(2);
    expect(warn).toHaveBeenCalledTimes(2);
  });
});
