import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { hostedAuthClient } from "../../hostedAuthClient";
import { ConfirmStep } from "./ConfirmStep";

vi.mock("../../hostedAuthClient", () => ({ hostedAuthClient: { resend: vi.fn(), verifyOtp: vi.fn() } }));
const resend = vi.mocked(hostedAuthClient.resend);

beforeEach(() => vi.resetAllMocks());

describe("ConfirmStep resend", () => {
  it.each<[string, () => void, string]>([
    [
      "an answer over the rate limit",
      () => resend.mockResolvedValue({ data: {}, error: { message: "Email rate limit exceeded" } } as never),
      "Muitas tentativas foram feitas com este e-mail recentemente. Aguarde alguns minutos e tente novamente.",
    ],
    [
      "an answer without text",
      () => resend.mockResolvedValue({ data: {}, error: { message: "" } } as never),
      "Não foi possível reenviar o código. Tente novamente.",
    ],
    [
      "a failed connection thrown",
      () => resend.mockRejectedValue(new TypeError("Failed to fetch")),
      "Não foi possível conectar ao servidor. Verifique a conexão e tente novamente.",
    ],
    [
      "a throw without text",
      () => resend.mockRejectedValue(new Error("")),
      "Não foi possível reenviar o código. Tente novamente.",
    ],
    [
      "a thrown expired-code error",
      () => resend.mockRejectedValue(Object.assign(new Error("Token has expired"), { code: "otp_expired" })),
      "Código inválido ou expirado. Solicite um novo e tente novamente.",
    ],
  ])("shows a translated message for %s", async (_name, arrange, shown) => {
    arrange();
    const onCooldown = vi.fn();
    render(
      <ConfirmStep
        email="dono@pizzaria.com"
        notice={null}
        cooldown={0}
        onCooldown={onCooldown}
        onBack={vi.fn()}
        onConfirmed={vi.fn()}
      />,
    );
    await userEvent.setup().click(screen.getByRole("button", { name: "Reenviar código" }));
    expect(await screen.findByText(shown)).toBeInTheDocument();
    expect(resend).toHaveBeenCalledWith({ type: "signup", email: "dono@pizzaria.com" });
    expect(onCooldown).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Reenviar código" })).toBeEnabled();
  });
});
