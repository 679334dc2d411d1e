import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import type { AuthChangeEvent, Session } from "@supabase/auth-js";
import { getRestaurantProfile, listMyRestaurants, syncStoreStatus } from "../../api/restaurants";
import { hostedAuthClient } from "../../session/hostedAuthClient";
import { RestaurantProfileProvider } from "../../session/RestaurantProfileProvider";
import { SessionScopeProvider, type AuthEventSource } from "../../session/SessionScopeProvider";
import { AppShell, RESTAURANTS_RETRY_MS } from "./AppShell";

vi.mock("../../session/hostedAuthClient", () => ({
  hostedAuthClient: { getSession: vi.fn(), signOut: vi.fn() },
}));
// The frame alone: the screens that plug into its slots have their own tests.
vi.mock("./Slots", () => ({
  HeaderSwitches: () => null,
  FrameHosts: () => null,
  usePendingCount: () => 3,
}));
vi.mock("../../api/restaurants", () => ({
  listMyRestaurants: vi.fn(),
  getRestaurantProfile: vi.fn(),
  syncStoreStatus: vi.fn(),
}));

const auth = vi.mocked(hostedAuthClient, { deep: true });

function mount(user: { id: string; email: string; app_metadata: Record<string, unknown> } | null) {
  auth.getSession.mockResolvedValue({ data: { session: user ? { user } : null }, error: null } as never);
  let emit!: (event: AuthChangeEvent, session: Session | null) => void;
  const client: AuthEventSource = {
    onAuthStateChange(callback) {
      emit = callback;
      return { data: { subscription: { unsubscribe: () => undefined } } };
    },
  };
  const router = createMemoryRouter(
    [
      {
        path: "/",
        element: (
          <RestaurantProfileProvider>
            <AppShell />
          </RestaurantProfileProvider>
        ),
        children: [{ path: "dashboard", element: <p>tela do dashboard</p> }],
      },
      { path: "/login", element: <p>tela de login</p> },
    ],
    { initialEntries: ["/dashboard"] },
  );
  render(
    <SessionScopeProvider client={client}>
      <RouterProvider router={router} />
    </SessionScopeProvider>,
  );
  act(() => emit("INITIAL_SESSION", user ? ({ user } as Session) : null));
  return router;
}

const owner = { id: "u1", email: "dono@pizzaria.com", app_metadata: {} };

beforeEach(() => {
  vi.resetAllMocks();
  auth.signOut.mockResolvedValue({ error: null });
  vi.mocked(syncStoreStatus).mockReturnValue(new Promise(() => undefined));
});

describe("AppShell", () => {
  it("sends a visitor without session to the sign-in page", async () => {
    vi.mocked(listMyRestaurants).mockResolvedValue([]);
    mount(null);
    expect(await screen.findByText("tela de login")).toBeInTheDocument();
  });

  it("signs a customer account out and sends it to the sign-in page", async () => {
    vi.mocked(listMyRestaurants).mockResolvedValue([]);
    mount({ id: "c1", email: "ana@x.com", app_metadata: { product_role: "ordering_customer" } });
    expect(await screen.findByText("tela de login")).toBeInTheDocument();
    expect(auth.signOut).toHaveBeenCalled();
  });

  it("shows the no-store page with the list error and a retry", async () => {
    vi.mocked(listMyRestaurants)
      .mockRejectedValueOnce(new Error("Servidor fora do ar."))
      .mockResolvedValue([]);
    mount(owner);
    expect(await screen.findByText("Nenhuma loja vinculada")).toBeInTheDocument();
    expect(screen.getByText("Servidor fora do ar.")).toBeInTheDocument();
    // The title is set by an effect after the page renders.
    await waitFor(() => expect(document.title).toBe("Kuvari Adm | Sem loja"));
    act(() => screen.getByRole("button", { name: "Tentar novamente" }).click());
    expect(
      await screen.findByText("Finalize o cadastro (endereço da loja) na landing para criar o restaurante."),
    ).toBeInTheDocument();
  });

  it("asks for a store list that failed again by itself until it loads", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      vi.mocked(listMyRestaurants)
        .mockRejectedValueOnce(new Error("Não foi possível conectar ao servidor."))
        .mockRejectedValueOnce(new Error("Não foi possível conectar ao servidor."))
        .mockResolvedValue([]);
      mount(owner);
      expect(await screen.findByText("Nova tentativa automática a cada 10 segundos.")).toBeInTheDocument();
      expect(listMyRestaurants).toHaveBeenCalledTimes(1);
      await act(() => vi.advanceTimersByTimeAsync(RESTAURANTS_RETRY_MS));
      expect(listMyRestaurants).toHaveBeenCalledTimes(2);
      await act(() => vi.advanceTimersByTimeAsync(RESTAURANTS_RETRY_MS));
      expect(listMyRestaurants).toHaveBeenCalledTimes(3);
      // Loaded (here: an account without a store): no more automatic tries.
      expect(await screen.findByText(/Finalize o cadastro/)).toBeInTheDocument();
      await act(() => vi.advanceTimersByTimeAsync(3 * RESTAURANTS_RETRY_MS));
      expect(listMyRestaurants).toHaveBeenCalledTimes(3);
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows the panel with the store's name once the list loads", async () => {
    vi.mocked(listMyRestaurants).mockResolvedValue([
      { id: "r1", owner_id: "o1", trade_name: "Pizzaria", email: "p@x.com" },
    ]);
    vi.mocked(getRestaurantProfile).mockResolvedValue({
      restaurant_id: "r1",
      trade_name: "Pizzaria Centro",
    } as never);
    mount(owner);
    expect(await screen.findByText("tela do dashboard")).toBeInTheDocument();
    await waitFor(() =>
      expect(screen.getByTestId("restaurant-switcher")).toHaveTextContent("Pizzaria Centro"),
    );
    await waitFor(() => expect(document.title).toBe("Kuvari Adm | Painel"));
    expect(screen.getByTestId("bottom-bar")).toBeInTheDocument();
    expect(screen.getAllByTestId("pending-badge").map((badge) => badge.textContent)).toEqual(["3", "3"]);
  });
});
