import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import type { AuthChangeEvent, Session } from "@supabase/auth-js";
import type { RestaurantProfile, RestaurantSummary } from "../api/types";
import { getRestaurantProfile, listMyRestaurants, syncStoreStatus } from "../api/restaurants";
import {
  RestaurantProfileProvider,
  useRestaurantProfile,
  type RestaurantProfileValue,
} from "./RestaurantProfileProvider";
import { SessionScopeProvider, useSessionScope, type AuthEventSource } from "./SessionScopeProvider";

vi.mock("../api/restaurants", () => ({
  listMyRestaurants: vi.fn(),
  getRestaurantProfile: vi.fn(),
  syncStoreStatus: vi.fn(),
}));
vi.mock("./hostedAuthClient", () => ({ hostedAuthClient: {} }));

const list = vi.mocked(listMyRestaurants);
const profileOf = vi.mocked(getRestaurantProfile);
const sync = vi.mocked(syncStoreStatus);

function summary(id: string, name: string): RestaurantSummary {
  return { id, owner_id: "owner-1", trade_name: name, email: `${id}@x.com` };
}

function profile(id: string, name: string, open = true): RestaurantProfile {
  return { restaurant_id: id, trade_name: name, is_open: open } as RestaurantProfile;
}

/** An auth client stand-in whose events the test fires. */
function fakeAuth() {
  let listener: ((event: AuthChangeEvent, session: Session | null) => void) | null = null;
  const client: AuthEventSource = {
    onAuthStateChange(callback) {
      listener = callback;
      return { data: { subscription: { unsubscribe: () => (listener = null) } } };
    },
  };
  const emit = (event: AuthChangeEvent, userId: string | null) =>
    act(() => listener?.(event, userId ? ({ user: { id: userId } } as Session) : null));
  return { client, emit };
}

let latest: RestaurantProfileValue | null = null;
function report(value: RestaurantProfileValue) {
  latest = value;
}

function Probe() {
  const value = useRestaurantProfile();
  useEffect(() => report(value));
  return (
    <div>
      <span data-testid="error">{value.restaurantsError ?? ""}</span>
      <span data-testid="name">{value.profile?.trade_name ?? ""}</span>
    </div>
  );
}

function mount() {
  const auth = fakeAuth();
  render(
    <SessionScopeProvider client={auth.client}>
      <RestaurantProfileProvider>
        <Probe />
      </RestaurantProfileProvider>
    </SessionScopeProvider>,
  );
  return auth;
}

beforeEach(() => {
  latest = null;
  list.mockReset();
  profileOf.mockReset();
  sync.mockReset();
  sync.mockImplementation(() => new Promise(() => undefined));
});
afterEach(() => vi.useRealTimers());

describe("RestaurantProfileProvider", () => {
  it("renders nothing before the first auth event", () => {
    mount();
    expect(latest).toBeNull();
  });

  it("makes the first restaurant active, stores owner and id, and loads its profile", async () => {
    list.mockResolvedValue([summary("r1", "Pizzaria"), summary("r2", "Sushi")]);
    profileOf.mockResolvedValue(profile("r1", "Pizzaria Centro"));
    const auth = mount();
    await auth.emit("INITIAL_SESSION", "alice");
    await waitFor(() => expect(screen.getByTestId("name")).toHaveTextContent("Pizzaria Centro"));
    expect(latest?.restaurantId).toBe("r1");
    expect(latest?.ownerId).toBe("owner-1");
    expect(localStorage.getItem("kuvari.u.alice.restaurant_id")).toBe("r1");
    expect(localStorage.getItem("kuvari.u.alice.owner_id")).toBe("owner-1");
    expect(JSON.parse(localStorage.getItem("kuvari.u.alice.restaurant_profile") ?? "null")).toMatchObject({
      trade_name: "Pizzaria Centro",
    });
  });

  it("publishes the cached profile at once and keeps a remembered active restaurant", async () => {
    localStorage.setItem("kuvari.active_auth_user_id", "alice");
    localStorage.setItem("kuvari.u.alice.restaurant_id", "r2");
    localStorage.setItem(
      "kuvari.u.alice.restaurant_profile",
      JSON.stringify(profile("r2", "Sushi em cache")),
    );
    list.mockReturnValue(new Promise(() => undefined));
    const auth = mount();
    await auth.emit("INITIAL_SESSION", "alice");
    expect(screen.getByTestId("name")).toHaveTextContent("Sushi em cache");
    expect(latest?.restaurantId).toBe("r2");
    expect(latest?.restaurantsLoading).toBe(true);
  });

  it.each(["Not Found", "resource not found: owner"])(
    "treats a %j failure as an empty list without error",
    async (message) => {
      localStorage.setItem("kuvari.active_auth_user_id", "alice");
      localStorage.setItem("kuvari.u.alice.restaurant_id", "r1");
      localStorage.setItem("kuvari.u.alice.restaurant_profile", "{}");
      list.mockRejectedValue(new Error(message));
      const auth = mount();
      await auth.emit("INITIAL_SESSION", "alice");
      await waitFor(() => expect(latest?.restaurantsLoading).toBe(false));
      expect(latest?.restaurantsError).toBeNull();
      expect(latest?.restaurants).toEqual([]);
      expect(latest?.restaurantId).toBeNull();
      expect(localStorage.getItem("kuvari.u.alice.restaurant_id")).toBeNull();
      expect(localStorage.getItem("kuvari.u.alice.restaurant_profile")).toBeNull();
    },
  );

  it("shows other failures, clears the active restaurant and passes the failure to the caller", async () => {
    localStorage.setItem("kuvari.active_auth_user_id", "alice");
    localStorage.setItem("kuvari.u.alice.restaurant_id", "r1");
    list.mockRejectedValue(new Error("Não foi possível conectar ao servidor."));
    const auth = mount();
    await auth.emit("INITIAL_SESSION", "alice");
    await waitFor(() =>
      expect(screen.getByTestId("error")).toHaveTextContent("Não foi possível conectar ao servidor."),
    );
    expect(latest?.restaurantId).toBeNull();
    expect(latest?.isLoading).toBe(false);
    expect(localStorage.getItem("kuvari.u.alice.restaurant_id")).toBeNull();
    await expect(act(() => latest!.refreshRestaurants())).rejects.toThrow(
      "Não foi possível conectar ao servidor.",
    );
    expect(profileOf).not.toHaveBeenCalled();
  });

  it("falls back to the default message for a failure without text", async () => {
    list.mockRejectedValue(new Error(""));
    const auth = mount();
    await auth.emit("INITIAL_SESSION", "alice");
    await waitFor(() =>
      expect(screen.getByTestId("error")).toHaveTextContent("Falha ao carregar os restaurantes."),
    );
  });

  it("switches restaurants, stores the choice and ignores a late profile of the old one", async () => {
    list.mockResolvedValue([summary("r1", "Pizzaria"), summary("r2", "Sushi")]);
    let finishOld!: (p: RestaurantProfile) => void;
    profileOf.mockImplementation((id) =>
      id === "r1"
        ? new Promise((resolve) => (finishOld = resolve))
        : Promise.resolve(profile("r2", "Sushi Bar")),
    );
    const auth = mount();
    await auth.emit("INITIAL_SESSION", "alice");
    await waitFor(() => expect(profileOf).toHaveBeenCalledWith("r1"));
    act(() => latest!.switchRestaurant("  r2 "));
    await waitFor(() => expect(screen.getByTestId("name")).toHaveTextContent("Sushi Bar"));
    await act(async () => finishOld(profile("r1", "Pizzaria atrasada")));
    expect(screen.getByTestId("name")).toHaveTextContent("Sushi Bar");
    expect(localStorage.getItem("kuvari.u.alice.restaurant_id")).toBe("r2");
    act(() => latest!.switchRestaurant("   "));
    expect(latest?.restaurantId).toBe("r2");
  });

  it("clears everything when the user signs out", async () => {
    list.mockResolvedValue([summary("r1", "Pizzaria")]);
    profileOf.mockResolvedValue(profile("r1", "Pizzaria"));
    const auth = mount();
    await auth.emit("INITIAL_SESSION", "alice");
    await waitFor(() => expect(screen.getByTestId("name")).toHaveTextContent("Pizzaria"));
    await auth.emit("SIGNED_OUT", null);
    expect(latest?.restaurants).toEqual([]);
    expect(latest?.restaurantId).toBeNull();
    expect(latest?.profile).toBeNull();
    expect(localStorage.getItem("kuvari.u.alice.restaurant_id")).toBeNull();
  });

  it("syncs the store status at once, every 10 s, without overlapping", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    list.mockResolvedValue([summary("r1", "Pizzaria")]);
    profileOf.mockResolvedValue(profile("r1", "Pizzaria", true));
    let answer!: (p: RestaurantProfile) => void;
    sync.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const auth = mount();
    await auth.emit("INITIAL_SESSION", "alice");
    await waitFor(() => expect(sync).toHaveBeenCalledTimes(1));
    await act(() => vi.advanceTimersByTimeAsync(25_000));
    expect(sync).toHaveBeenCalledTimes(1);
    await act(async () => answer(profile("r1", "Pizzaria", false)));
    expect(latest?.profile?.is_open).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(sync).toHaveBeenCalledTimes(2);
    expect(sync).toHaveBeenLastCalledWith("r1");
  });

  it("keeps the profile it holds when a sync brings the same one, and takes a changed one", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    list.mockResolvedValue([summary("r1", "Pizzaria")]);
    profileOf.mockResolvedValue(profile("r1", "Pizzaria", true));
    sync.mockImplementation(async () => profile("r1", "Pizzaria", true));
    const auth = mount();
    await auth.emit("INITIAL_SESSION", "alice");
    await waitFor(() => expect(sync).toHaveBeenCalledTimes(1));
    const held = latest?.profile;
    expect(held?.trade_name).toBe("Pizzaria");
    const stores = vi.spyOn(localStorage, "setItem");

    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(sync).toHaveBeenCalledTimes(3);
    expect(latest?.profile).toBe(held);
    expect(stores).not.toHaveBeenCalled();

    sync.mockImplementation(async () => profile("r1", "Pizzaria", false));
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(latest?.profile?.is_open).toBe(false);
    expect(stores).toHaveBeenCalled();
    stores.mockRestore();
  });

  it("keeps syncing the store status after the first profile load failed, and takes the synced profile", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    list.mockResolvedValue([summary("r1", "Pizzaria")]);
    profileOf.mockRejectedValue(new Error("Servidor fora do ar"));
    sync
      .mockRejectedValueOnce(new Error("ainda fora"))
      .mockResolvedValue(profile("r1", "Pizzaria Sync", false));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const auth = mount();
    await auth.emit("INITIAL_SESSION", "alice");
    await waitFor(() => expect(latest?.profileError).toBe("Servidor fora do ar"));
    await waitFor(() => expect(sync).toHaveBeenCalledTimes(1));
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(sync).toHaveBeenCalledTimes(2);
    await waitFor(() => expect(screen.getByTestId("name")).toHaveTextContent("Pizzaria Sync"));
    expect(latest?.profileError).toBeNull();
    warn.mockRestore();
  });
});

describe("accessors outside their providers", () => {
  it("fail with their fixed messages", () => {
    const quiet = vi.spyOn(console, "error").mockImplementation(() => undefined);
    function Outside({ use }: { use: () => unknown }) {
      use();
      return null;
    }
    expect(() => render(<Outside use={useSessionScope} />)).toThrow(
      "useSessionScope must be used within a SessionScopeProvider",
    );
    expect(() => render(<Outside use={useRestaurantProfile} />)).toThrow(
      "useRestaurantProfile must be used within a RestaurantProfileProvider",
    );
    quiet.mockRestore();
  });
});
