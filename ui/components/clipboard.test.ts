import { afterEach, describe, expect, it, vi } from "vitest";
import { copyText, COPY_FAILED } from "./clipboard";

afterEach(() => {
  Reflect.deleteProperty(navigator, "clipboard");
  Reflect.deleteProperty(document, "execCommand");
});

function setUp(writeText: ((text: string) => Promise<void>) | null, copyCommand: boolean) {
  Object.defineProperty(navigator, "clipboard", {
    value: writeText ? { writeText } : undefined,
    configurable: true,
  });
  const copied: string[] = [];
  Object.defineProperty(document, "execCommand", {
    configurable: true,
    value: vi.fn(() => {
      copied.push(document.querySelector("textarea")?.value ?? "");
      return copyCommand;
    }),
  });
  return copied;
}

describe("copyText", () => {
  it("uses the web clipboard when it answers", async () => {
    const writeText = vi.fn(async () => undefined);
    const copied = setUp(writeText, true);
    await copyText("diagnóstico");
    expect(writeText).toHaveBeenCalledWith("diagnóstico");
    expect(copied).toEqual([]);
  });

  it.each([
    ["refuses", () => Promise.reject(new Error("NotAllowedError"))],
    ["never answers", () => new Promise<void>(() => undefined)],
    ["is missing", null],
  ])("falls back to the copy command when the web clipboard %s", async (_case, writeText) => {
    const copied = setUp(writeText, true);
    await copyText("diagnóstico", 20);
    expect(copied).toEqual(["diagnóstico"]);
    expect(document.querySelector("textarea")).toBeNull();
  });

  it("fails with a message when neither way copies", async () => {
    setUp(() => Promise.reject(new Error("NotAllowedError")), false);
    await expect(copyText("diagnóstico", 20)).rejects.toThrow(COPY_FAILED);
  });
});
