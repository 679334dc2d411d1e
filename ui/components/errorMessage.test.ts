import { describe, expect, it } from "vitest";
import { errorMessage, toError } from "./errorMessage";

describe("the operator's message of a failure", () => {
  it.each([
    ["an error's own message", new Error("Pedido não encontrado."), "Pedido não encontrado."],
    ["an error with only blanks", new Error(" \n "), "fallback"],
    ["a rejection with a text", "Porta ocupada", "Porta ocupada"],
    ["a blank text", "   ", "fallback"],
    ["anything else", { code: 5 }, "fallback"],
    ["nothing", undefined, "fallback"],
  ])("%s", (_name, error, expected) => {
    expect(errorMessage(error, "fallback")).toBe(expected);
  });

  it("keeps a usable error and the original behind a replaced one", () => {
    const usable = new Error("ok");
    expect(toError(usable, "fallback")).toBe(usable);
    const blank = new Error("");
    expect(toError(blank, "fallback")).toMatchObject({ message: "fallback", cause: blank });
  });
});
