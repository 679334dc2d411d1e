import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { encodeTicket, sampleTicket } from "../ticket";
import { PaperPreview } from "./PaperPreview";

const lineTexts = (preview: HTMLElement) =>
  Array.from(preview.querySelectorAll<HTMLElement>("[data-paper-line]"), (line) => line.textContent);

describe("PaperPreview", () => {
  it("draws the sample ticket at the paper's columns, the order number doubled, down to the cut", () => {
    render(<PaperPreview bytes={encodeTicket(sampleTicket(), { paperWidth: 58 })} columns={32} />);
    const preview = screen.getByLabelText("Prévia da comanda");
    const paper = preview.querySelector<HTMLElement>(".font-mono");
    expect(paper?.style.width).toBe("32ch");

    const texts = lineTexts(preview);
    expect(texts.slice(0, 2)).toEqual(["Kuvari", "Comanda #1"]);
    expect(texts).toContain("1x X-Burguer c/ cebola     12,50");
    const lines = Array.from(preview.querySelectorAll<HTMLElement>("[data-paper-line]"));
    expect(lines.filter((line) => line.style.fontSize === "2em").map((line) => line.textContent)).toEqual([
      "Comanda #1",
    ]);
    expect(lines[1].style.textAlign).toBe("center");
    expect(screen.getByRole("separator", { name: "Corte do papel" })).toBeTruthy();
    expect(screen.queryByRole("note")).toBeNull();
  });

  it("shows bytes it does not understand instead of passing over them", () => {
    render(<PaperPreview bytes={[27, 64, 27, 116, 2, 65, 10, 27, 112, 10]} columns={48} />);
    expect(screen.getByRole("note").textContent).toBe("Bytes não reconhecidos na posição 7: 1B 70");
    expect(lineTexts(screen.getByLabelText("Prévia da comanda"))[0]).toBe("A");
  });
});
