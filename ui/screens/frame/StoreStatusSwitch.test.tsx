import { act, fireEvent, render, screen } from "@testing-library/react";
import { useEffect, useState, type Context } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RestaurantProfile } from "../../api/types";
import { makeProfile } from "../profile/testing/profile";
import { storeSwitchView } from "./storeSwitchView";

const api = vi.hoisted(() => ({ setStoreStatus: vi.fn(), syncStoreStatus: vi.fn() }));
vi.mock("../../api/storeStatus", () => api);
vi.mock("../../session/RestaurantProfileProvider", async () => {
  const { createContext, useContext } = await import("react");
  const Session = createContext<unknown>(null);
  return { Session, useRestaurantProfile: () => useContext(Session) };
});

const { StoreStatusSwitch } = await import("./StoreStatusSwitch");
const { Session } = (await import("../../session/RestaurantProfileProvider")) as unknown as {
  Session: Context<unknown>;
};

// Tuesday 2026-12-15 in São Paulo (UTC-3).
const at = (time: string) => new Date(`2026-12-15T${time}-03:00`);
const lunchAndDinner = [
  { day_of_week: 2, opens_at: "11:00", closes_at: "15:00" },
  { day_of_week: 2, opens_at: "18:00", closes_at: "23:00" },
];

describe("storeSwitchView", () => {
  const later = "2026-12-16T03:00:00.000Z";
  it.each([
    [
      "closed before a window",
      false,
      lunchAndDinner,
      null,
      "16:30:00",
      5400,
      "Loja fechada — passe o mouse para ver Aberto, clique para confirmar",
      "Abrir loja agora ou automaticamente em 1h 30min",
    ],
    [
      "closed after the last window",
      false,
      lunchAndDinner,
      null,
      "23:30:00",
      null,
      "Fora do horário cadastrado. Você pode abrir temporariamente até o fim do dia.",
      "Abrir loja temporariamente fora do horário",
    ],
    [
      "closed on a day without hours",
      false,
      [],
      null,
      "12:00:00",
      null,
      "Fora do horário cadastrado. Você pode abrir temporariamente até o fim do dia.",
      "Abrir loja temporariamente fora do horário",
    ],
    [
      "closed inside a window",
      false,
      lunchAndDinner,
      null,
      "12:00:00",
      null,
      "Loja fechada — passe o mouse para ver Aberto, clique para confirmar",
      "Abrir loja",
    ],
    [
      "open inside a window",
      true,
      lunchAndDinner,
      later,
      "12:00:00",
      null,
      "Loja aberta — passe o mouse para ver Fechado, clique para confirmar",
      "Fechar loja por hoje",
    ],
    [
      "opened outside hours",
      true,
      lunchAndDinner,
      later,
      "23:30:00",
      null,
      "Aberta temporariamente fora do horário até o fim do dia.",
      "Fechar abertura temporária de hoje",
    ],
    [
      "open outside hours with an expired limit",
      true,
      lunchAndDinner,
      "2026-12-15T10:00:00Z",
      "23:30:00",
      null,
      "Loja aberta — passe o mouse para ver Fechado, clique para confirmar",
      "Fechar loja por hoje",
    ],
  ])("%s", (_name, isOpen, hours, forceOpenUntil, time, countdown, tooltip, ariaLabel) => {
    const profile = makeProfile({ is_open: isOpen, business_hours: hours, force_open_until: forceOpenUntil });
    expect(storeSwitchView(profile, at(time))).toEqual({
      open: isOpen,
      countdownSeconds: countdown,
      tooltip,
      ariaLabel,
    });
  });
});

let publish: (profile: RestaurantProfile) => void = () => undefined;

function Harness({ initial }: { initial: RestaurantProfile }) {
  const [profile, setProfile] = useState<RestaurantProfile | null>(initial);
  useEffect(() => {
    publish = setProfile;
  }, []);
  return (
    <Session.Provider value={{ profile, setProfile, restaurantId: "r1", isLoading: false }}>
      <StoreStatusSwitch />
    </Session.Provider>
  );
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe("StoreStatusSwitch", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout"] });
    vi.setSystemTime(at("16:30:00"));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    api.setStoreStatus.mockReset();
  });

  it("closes at once, stays disabled while asking, and reopens when the request fails", async () => {
    const request = deferred<RestaurantProfile>();
    api.setStoreStatus.mockReturnValue(request.promise);
    render(<Harness initial={makeProfile({ is_open: true, business_hours: lunchAndDinner })} />);
    const toggle = screen.getByRole("switch");
    expect(toggle).toHaveAttribute("aria-checked", "true");

    fireEvent.click(toggle);
    expect(toggle).toHaveAttribute("aria-checked", "false");
    expect(toggle).toHaveAttribute("data-face", "back");
    expect(toggle).toBeDisabled();
    expect(api.setStoreStatus).toHaveBeenCalledWith(
      "r1",
      "PAUSED",
      "Loja fechada pelo painel apenas para hoje",
    );

    await act(async () => request.reject(new Error("offline")));
    expect(toggle).toHaveAttribute("aria-checked", "true");
    expect(toggle).toHaveAttribute("data-face", "front");
    expect(toggle).toBeEnabled();
    expect(screen.getByRole("alertdialog")).toHaveTextContent("Não foi possível mudar o status da loja");
    expect(screen.getByRole("alertdialog")).toHaveTextContent("offline");
  });

  it.each([
    ["the backend's message", new Error("Loja suspensa"), "Loja suspensa"],
    ["a fallback without one", new Error("  "), "Falha ao atualizar o status da loja."],
  ])("keeps a profile a sync brought during a failed request and shows %s", async (_c, error, text) => {
    const request = deferred<RestaurantProfile>();
    api.setStoreStatus.mockReturnValue(request.promise);
    render(<Harness initial={makeProfile({ is_open: true, business_hours: lunchAndDinner })} />);
    const toggle = screen.getByRole("switch");
    fireEvent.click(toggle);
    // The sync answers first: the store was closed on the backend by someone else.
    act(() => publish(makeProfile({ is_open: false, status_code: "PAUSED", business_hours: [] })));

    await act(async () => request.reject(error));
    expect(toggle).toHaveAttribute("aria-checked", "false");
    expect(toggle).toHaveAccessibleName("Abrir loja temporariamente fora do horário");
    expect(screen.getByRole("alertdialog")).toHaveTextContent(text);
  });

  it("shows the compact countdown while closed, previews the other face on hover and opens", async () => {
    const opened = makeProfile({ is_open: true, business_hours: lunchAndDinner, status_code: "ACTIVE" });
    api.setStoreStatus.mockResolvedValue(opened);
    const closed = makeProfile({
      is_open: false,
      status_code: "PAUSED",
      paused_until: "2026-12-16T03:00:00.000Z",
      business_hours: lunchAndDinner,
    });
    render(<Harness initial={closed} />);
    const toggle = screen.getByRole("switch", { name: "Abrir loja agora ou automaticamente em 1h 30min" });
    expect(toggle).toHaveAttribute("data-face", "back");
    expect(screen.getByTestId("store-status-back")).toHaveTextContent("1h30");

    act(() => vi.advanceTimersByTime(60_000));
    expect(toggle).toHaveAccessibleName("Abrir loja agora ou automaticamente em 1h 29min");

    fireEvent.pointerEnter(toggle);
    expect(toggle).toHaveAttribute("data-face", "front");
    expect(screen.getByTestId("store-status-back")).toHaveTextContent("Fechado");
    fireEvent.pointerLeave(toggle);
    expect(toggle).toHaveAttribute("data-face", "back");

    await act(async () => fireEvent.click(toggle));
    expect(api.setStoreStatus).toHaveBeenCalledWith("r1", "ACTIVE", "Loja aberta pelo painel para hoje");
    expect(toggle).toHaveAttribute("aria-checked", "true");
    expect(toggle).toHaveAccessibleName("Fechar loja por hoje");
  });

  it("is disabled without a profile or while it loads", () => {
    const withSession = (value: object) => (
      <Session.Provider value={{ setProfile: vi.fn(), restaurantId: "r1", ...value }}>
        <StoreStatusSwitch />
      </Session.Provider>
    );
    const { rerender } = render(withSession({ profile: makeProfile(), isLoading: true }));
    expect(screen.getByRole("switch")).toBeDisabled();
    rerender(withSession({ profile: null, isLoading: false }));
    expect(screen.getByRole("switch")).toBeDisabled();
    fireEvent.click(screen.getByRole("switch"));
    expect(api.setStoreStatus).not.toHaveBeenCalled();
  });
});
