import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ConfirmDialog } from "../../components/ConfirmDialog";
import { ErrorPanel } from "../../components/ErrorPanel";
import { formatTitle } from "../../components/documentTitle";
import { isActivePath, pendingBadge, sectionTitle } from "./sections";
import { dismissSplash } from "./splash";
import { applyLightTheme, setTheme } from "./theme";

describe("splash", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    document.body.innerHTML = '<div id="brand-splash"></div>';
  });
  afterEach(() => vi.useRealTimers());

  it("goes at once on windows at least 900 px wide", () => {
    dismissSplash(document, 900);
    expect(document.getElementById("brand-splash")).toHaveClass("is-hiding");
    vi.advanceTimersByTime(360);
    expect(document.getElementById("brand-splash")).toBeNull();
  });

  it("stays 550 ms on narrow windows, then fades for 360 ms", () => {
    dismissSplash(document, 899);
    vi.advanceTimersByTime(549);
    expect(document.getElementById("brand-splash")).not.toHaveClass("is-hiding");
    vi.advanceTimersByTime(1);
    expect(document.getElementById("brand-splash")).toHaveClass("is-hiding");
    vi.advanceTimersByTime(359);
    expect(document.getElementById("brand-splash")).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.getElementById("brand-splash")).toBeNull();
  });
});

describe("theme", () => {
  it("is always light, whatever is chosen", () => {
    document.documentElement.classList.add("dark");
    localStorage.setItem("kuvari-adm-theme", "dark");
    applyLightTheme();
    expect(document.documentElement).toHaveClass("light");
    expect(document.documentElement).not.toHaveClass("dark");
    expect(document.documentElement.style.colorScheme).toBe("light");
    setTheme("dark");
    expect(localStorage.getItem("kuvari-adm-theme")).toBe("light");
    expect(document.head.querySelectorAll("style")).toHaveLength(0);
  });
});

describe("titles and navigation", () => {
  it.each([
    ["/dashboard", "Dashboard"],
    ["/orders", "Pedidos"],
    ["/dishes", "Pratos"],
    ["/motoboys", "Motoboys"],
    ["/motoboys/42", "Motoboys"],
    ["/profile", "Loja"],
    ["/restaurants", "Restaurantes"],
    ["/outra", "Painel"],
  ])("section of %s is %s", (path, title) => {
    expect(sectionTitle(path)).toBe(title);
  });

  it.each([
    [0, null],
    [-1, null],
    [1, "1"],
    [99, "99"],
    [100, "99+"],
    [150, "99+"],
  ])("pending %d shows %j", (count, text) => {
    expect(pendingBadge(count)).toBe(text);
  });

  it("highlights a path and its sub-paths only", () => {
    expect(isActivePath("/motoboys/3", "/motoboys")).toBe(true);
    expect(isActivePath("/motoboysx", "/motoboys")).toBe(false);
  });

  it("formats page titles with the template", () => {
    expect(formatTitle("Login")).toBe("Kuvari Adm | Login");
    expect(formatTitle("")).toBe("Kuvari Adm");
  });
});

describe("feedback components", () => {
  it("ErrorPanel falls back to the default texts for a blank description and spins while retrying", async () => {
    let finish!: () => void;
    const retry = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    render(<ErrorPanel description="   " onRetry={retry} />);
    expect(screen.getByText("Não foi possível carregar os dados")).toBeInTheDocument();
    expect(screen.getByText("Verifique a conexão com o servidor e tente novamente.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Tentar novamente" }));
    expect(screen.getByRole("button", { name: /Tentar novamente/ })).toBeDisabled();
    finish();
    expect(await screen.findByRole("button", { name: "Tentar novamente" })).toBeEnabled();
    expect(retry).toHaveBeenCalledTimes(1);
  });

  it("ConfirmDialog has its default labels and disables both buttons while busy", () => {
    render(<ConfirmDialog open onOpenChange={() => undefined} onConfirm={() => undefined} busy />);
    expect(screen.getByText("Confirmar")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Voltar" })).toBeDisabled();
    expect(screen.getByRole("button", { name: /Continuar/ })).toBeDisabled();
  });
});
