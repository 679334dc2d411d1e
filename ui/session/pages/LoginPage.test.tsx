import { beforeEach, describe, expect, it, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createMemoryRouter, RouterProvider, useLocation } from "react-router";
import { hostedAuthClient } from "../hostedAuthClient";
import { LoginPage } from "./LoginPage";

vi.mock("../hostedAuthClient", () => ({
  hostedAuthClient: {
    getSession: vi.fn(),
    signInWithPassword: vi.fn(),
    signOut: vi.fn(),
  },
}));

const auth = vi.mocked(hostedAuthClient, { deep: true });
const owner = { id: "u1", email: "dono@pizzaria.com", app_metadata: { product_role: "restaurant_owner" } };
const customer = { id: "u2", email: "ana@pizzaria.com", app_metadata: { product_role: "ordering_customer" } };

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname}</p>;
}

function open(url: string) {
  const router = createMemoryRouter(
    [
      { path: "/login", element: <LoginPage /> },
      { path: "*", element: <Where /> },
    ],
    { initialEntries: [url] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

async function signIn(email: string, password: string) {
  const user = userEvent.setup();
  if (email) await user.type(screen.getByLabelText("E-mail"), email);
  await user.type(screen.getByLabelText("Senha"), password);
  await user.click(screen.getByRole("button", { name: "Entrar" }));
}

beforeEach(() => {
  vi.resetAllMocks();
  auth.getSession.mockResolvedValue({ data: { session: null }, error: null } as never);
  auth.signOut.mockResolvedValue({ error: null });
  localStorage.setItem("kuvari.active_auth_user_id", "u2");
  localStorage.setItem("kuvari.u.u2.restaurant_id", "r1");
});

describe("LoginPage", () => {
  it("fills the e-mail from the address and follows a safe next path after signing in", async () => {
    auth.signInWithPassword.mockImplementation(async () => {
      auth.getSession.mockResolvedValue({ data: { session: { user: owner } }, error: null } as never);
      return { data: {}, error: null } as never;
    });
    open("/login?email=%20dono@pizzaria.com%20&next=/orders");
    expect(screen.getByLabelText("E-mail")).toHaveValue("dono@pizzaria.com");
    await signIn("", "segredo1");
    await waitFor(() => expect(screen.getByTestId("where")).toHaveTextContent("/orders"));
    expect(auth.signInWithPassword).toHaveBeenCalledWith({
      email: "dono@pizzaria.com",
      password: "segredo1",
    });
  });

  it("ignores an unsafe next path", async () => {
    auth.getSession.mockResolvedValue({ data: { session: { user: owner } }, error: null } as never);
    open("/login?next=//evil.example");
    await waitFor(() => expect(screen.getByTestId("where")).toHaveTextContent("/dashboard"));
  });

  it("refuses a customer account, signs it out and wipes the per-user keys", async () => {
    auth.signInWithPassword.mockImplementation(async () => {
      auth.getSession.mockResolvedValue({ data: { session: { user: customer } }, error: null } as never);
      return { data: {}, error: null } as never;
    });
    open("/login");
    await signIn("ana@pizzaria.com", "segredo1");
    expect(
      await screen.findByText("Esta conta é de cliente. Use o app Kuvari para pedir."),
    ).toBeInTheDocument();
    expect(auth.signOut).toHaveBeenCalled();
    expect(localStorage.getItem("kuvari.u.u2.restaurant_id")).toBeNull();
    expect(screen.queryByTestId("where")).toBeNull();
  });

  it("refuses a customer session already present when the page opens", async () => {
    auth.getSession.mockResolvedValue({ data: { session: { user: customer } }, error: null } as never);
    open("/login");
    expect(
      await screen.findByText("Esta conta é de cliente. Use o app Kuvari para pedir."),
    ).toBeInTheDocument();
    expect(auth.signOut).toHaveBeenCalled();
  });

  it.each([
    ["Invalid login credentials", "E-mail ou senha invalidos."],
    ["Email not confirmed", "Confirme seu e-mail antes de entrar."],
    ["Serviço indisponível", "Serviço indisponível"],
  ])("translates %j", async (serviceMessage, shown) => {
    auth.signInWithPassword.mockResolvedValue({ data: {}, error: { message: serviceMessage } } as never);
    open("/login");
    await signIn("dono@pizzaria.com", "segredo1");
    expect(await screen.findByText(shown)).toBeInTheDocument();
    expect(screen.getByLabelText("E-mail")).toHaveValue("dono@pizzaria.com");
  });

  it("checks the fields before calling the service", async () => {
    open("/login");
    await signIn("nao-e-email", "123");
    expect(await screen.findByText("A senha deve ter pelo menos 6 caracteres")).toBeInTheDocument();
    expect(screen.getByText("Informe um e-mail válido")).toBeInTheDocument();
    expect(auth.signInWithPassword).not.toHaveBeenCalled();
  });
});
