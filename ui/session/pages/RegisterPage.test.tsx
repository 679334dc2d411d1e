import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createMemoryRouter, RouterProvider } from "react-router";
import { checkSlugAvailability } from "../../api/restaurants";
import { hostedAuthClient } from "../hostedAuthClient";
import { RegisterPage } from "./RegisterPage";

vi.mock("../hostedAuthClient", () => ({
  hostedAuthClient: {
    getSession: vi.fn(),
    signUp: vi.fn(),
    signInWithPassword: vi.fn(),
    signOut: vi.fn(),
    verifyOtp: vi.fn(),
    resend: vi.fn(),
  },
}));
vi.mock("../../api/restaurants", () => ({ checkSlugAvailability: vi.fn() }));
vi.mock("../../api/registration", () => ({ completeRegistration: vi.fn() }));
vi.mock("../../api/postalCode", () => ({ lookupPostalCode: vi.fn() }));

const auth = vi.mocked(hostedAuthClient, { deep: true });
const slugCheck = vi.mocked(checkSlugAvailability);

function open() {
  const router = createMemoryRouter([{ path: "/register", element: <RegisterPage /> }], {
    initialEntries: ["/register"],
  });
  render(<RouterProvider router={router} />);
}

// Typing through a whole form is slow on a loaded machine.
vi.setConfig({ testTimeout: 20_000 });

beforeEach(() => {
  vi.resetAllMocks();
  slugCheck.mockResolvedValue({ available: true });
});

describe("RegisterPage, first step", () => {
  it("derives the slug from the name until the slug is typed in", async () => {
    const user = userEvent.setup();
    open();
    await user.type(screen.getByLabelText("Nome da Minha Loja"), "Pão de Açúcar!");
    expect(screen.getByLabelText("Link da loja (slug)")).toHaveValue("pao-de-acucar");
    expect(screen.getByTestId("store-link")).toHaveTextContent(/\/pao-de-acucar$/);
    await user.type(screen.getByLabelText("Link da loja (slug)"), "x");
    await user.type(screen.getByLabelText("Nome da Minha Loja"), " Bar");
    expect(screen.getByLabelText("Link da loja (slug)")).toHaveValue("pao-de-acucarx");
  });

  it("shows slugify while typing and normalizes on leaving the field", async () => {
    const user = userEvent.setup();
    open();
    const slug = screen.getByLabelText("Link da loja (slug)");
    await user.type(slug, "--a--b--");
    expect(slug).toHaveValue("a-b-");
    await user.tab();
    expect(slug).toHaveValue("a-b");
    expect(screen.getByTestId("store-link")).toHaveTextContent(/\/a-b$/);
    await user.clear(slug);
    await user.type(slug, "ab");
    expect(screen.getByTestId("slug-status")).toHaveTextContent("Slug deve ter ao menos 3 caracteres");
    expect(screen.getByRole("button", { name: "Iniciar cadastro" })).toBeDisabled();
  });

  it("checks availability 400 ms after the last change, keeping only the newest answer", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      slugCheck.mockImplementation(async (slug) =>
        slug === "pizza-boa" ? { available: false, reason: "taken" } : { available: true },
      );
      open();
      const slug = screen.getByLabelText("Link da loja (slug)");
      fireEvent.change(slug, { target: { value: "pizza-bo" } });
      expect(screen.getByTestId("slug-status")).toHaveTextContent("Verificando disponibilidade...");
      await act(() => vi.advanceTimersByTimeAsync(200));
      fireEvent.change(slug, { target: { value: "pizza-boa" } });
      await act(() => vi.advanceTimersByTimeAsync(399));
      expect(slugCheck).not.toHaveBeenCalled();
      await act(() => vi.advanceTimersByTimeAsync(1));
      expect(slugCheck).toHaveBeenCalledTimes(1);
      expect(slugCheck).toHaveBeenCalledWith("pizza-boa", undefined);
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(screen.getByTestId("slug-status")).toHaveTextContent("Este link já está em uso. Escolha outro.");
      expect(screen.getByRole("button", { name: "Iniciar cadastro" })).toBeDisabled();
    } finally {
      vi.useRealTimers();
    }
  });

  it("masks the document and the WhatsApp while typing", async () => {
    const user = userEvent.setup();
    open();
    const document = screen.getByLabelText("CNPJ/CPF");
    await user.type(document, "12345678901");
    expect(document).toHaveValue("123.456.789-01");
    await user.type(document, "234");
    expect(document).toHaveValue("12.345.678/9012-34");
    const whatsapp = screen.getByLabelText("WhatsApp");
    await user.type(whatsapp, "1133334444");
    expect(whatsapp).toHaveValue("(11) 3333-4444");
    await user.type(whatsapp, "5");
    expect(whatsapp).toHaveValue("(11) 33334-4445");
  });
});

describe("RegisterPage, e-mail confirmation", () => {
  async function reachConfirmation() {
    const user = userEvent.setup();
    auth.signUp.mockResolvedValue({
      data: { user: { id: "new-user", identities: [{ id: "i" }], email_confirmed_at: null }, session: null },
      error: null,
    } as never);
    open();
    await user.type(screen.getByLabelText("E-mail"), " Dono@Pizzaria.com ");
    await user.type(screen.getByLabelText("Senha"), "segredo1");
    await user.type(screen.getByLabelText("Nome da Minha Loja"), "Pizzaria Boa");
    await user.type(screen.getByLabelText("CNPJ/CPF"), "12345678901");
    await user.type(screen.getByLabelText("WhatsApp"), "11999998888");
    await waitFor(() => expect(screen.getByTestId("slug-status")).toHaveTextContent("Link disponível."));
    await user.click(screen.getByRole("button", { name: "Iniciar cadastro" }));
    await screen.findByRole("heading", { name: "Confirme seu e-mail" });
    return user;
  }

  it("signs up with the normalized data and asks for the code", async () => {
    await reachConfirmation();
    expect(auth.signUp).toHaveBeenCalledWith({
      email: "dono@pizzaria.com",
      password: "segredo1",
      options: {
        data: {
          name: "Pizzaria Boa",
          document: "123.456.789-01",
          whatsapp: "(11) 99999-8888",
          slug: "pizzaria-boa",
        },
      },
    });
    expect(screen.getByText(/Enviamos um código para dono@pizzaria.com/)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /Reenviar código em \d+s/ })).toBeDisabled();
  });

  it("refuses a 5-digit code without calling the service", async () => {
    const user = await reachConfirmation();
    await user.type(screen.getByLabelText("Código de confirmação"), "12a345");
    expect(screen.getByLabelText("Código de confirmação")).toHaveValue("12345");
    await user.click(screen.getByRole("button", { name: "Confirmar e-mail" }));
    expect(
      await screen.findByText("Informe o código de 6 a 8 dígitos enviado no e-mail."),
    ).toBeInTheDocument();
    expect(auth.verifyOtp).not.toHaveBeenCalled();
  });

  it("tries the signup type then the email type and translates the last failure", async () => {
    const user = await reachConfirmation();
    auth.verifyOtp.mockResolvedValue({
      data: { session: null, user: null },
      error: { message: "Token has expired or is invalid", code: "otp_expired" },
    } as never);
    await user.type(screen.getByLabelText("Código de confirmação"), "123456");
    await user.click(screen.getByRole("button", { name: "Confirmar e-mail" }));
    expect(
      await screen.findByText("Código inválido ou expirado. Solicite um novo e tente novamente."),
    ).toBeInTheDocument();
    expect(auth.verifyOtp.mock.calls.map(([params]) => (params as { type: string }).type)).toEqual([
      "signup",
      "email",
    ]);
  });

  it("keeps deriving the slug from the name after going back to the first step", async () => {
    const user = await reachConfirmation();
    await user.click(screen.getByRole("button", { name: "Voltar" }));
    await user.type(await screen.findByLabelText("Nome da Minha Loja"), " Centro");
    expect(screen.getByLabelText("Link da loja (slug)")).toHaveValue("pizzaria-boa-centro");
  });

  it("moves to the address once the code is accepted", async () => {
    const user = await reachConfirmation();
    auth.verifyOtp.mockResolvedValue({
      data: { session: { user: { id: "new-user" } }, user: { id: "new-user" } },
      error: null,
    } as never);
    await user.type(screen.getByLabelText("Código de confirmação"), "654321");
    await user.click(screen.getByRole("button", { name: "Confirmar e-mail" }));
    expect(await screen.findByRole("heading", { name: "Onde está a sua loja?" })).toBeInTheDocument();
  });
});

describe("RegisterPage, existing accounts", () => {
  it.each([
    [
      "a session",
      { data: { session: { user: { id: "u" } } }, error: null },
      "Este e-mail já está cadastrado. Faça login para continuar.",
    ],
    [
      "a wrong password",
      { data: { session: null }, error: { message: "Invalid login credentials" } },
      "Este e-mail já está cadastrado. Faça login para continuar.",
    ],
  ])("probes with a password sign-in and reports %s as already registered", async (_name, probe, shown) => {
    const user = userEvent.setup();
    auth.signUp.mockResolvedValue({
      data: { user: null, session: null },
      error: { message: "User already registered" },
    } as never);
    auth.signInWithPassword.mockResolvedValue(probe as never);
    auth.signOut.mockResolvedValue({ error: null });
    open();
    await user.type(screen.getByLabelText("E-mail"), "dono@pizzaria.com");
    await user.type(screen.getByLabelText("Senha"), "segredo1");
    await user.type(screen.getByLabelText("Nome da Minha Loja"), "Pizzaria Boa");
    await user.type(screen.getByLabelText("CNPJ/CPF"), "12345678901");
    await user.type(screen.getByLabelText("WhatsApp"), "11999998888");
    await waitFor(() => expect(screen.getByTestId("slug-status")).toHaveTextContent("Link disponível."));
    await user.click(screen.getByRole("button", { name: "Iniciar cadastro" }));
    expect(await screen.findByText(shown)).toBeInTheDocument();
  });
});
