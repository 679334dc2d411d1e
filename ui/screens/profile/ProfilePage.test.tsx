import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes, useLocation, useNavigationType } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RestaurantProfile } from "../../api/types";
import { makeProfile } from "./testing/profile";

const api = vi.hoisted(() => ({
  getRestaurantProfile: vi.fn<(rid: string) => Promise<RestaurantProfile>>(),
}));
const session = vi.hoisted(() => ({ restaurantId: "r1" as string | null, setProfile: vi.fn() }));
vi.mock("../../api/profile", async (original) => ({ ...(await original()), ...api }));
vi.mock("../../session/RestaurantProfileProvider", () => ({ useRestaurantProfile: () => session }));
vi.mock("../../printing/settings/PrintingSettings", () => ({
  PrintingSettings: () => <p>Configurações de impressão</p>,
}));

const { ProfilePage } = await import("./ProfilePage");

function Where() {
  const { pathname, search } = useLocation();
  return <output data-testid="where">{`${useNavigationType()} ${pathname}${search}`}</output>;
}
const where = () => screen.getByTestId("where").textContent;

function renderAt(entry: string) {
  return render(
    <MemoryRouter initialEntries={["/dashboard", entry]} initialIndex={1}>
      <Routes>
        <Route
          path="/profile"
          element={
            <>
              <ProfilePage />
              <Where />
            </>
          }
        />
        <Route path="/dashboard" element={<p>painel</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

afterEach(() => {
  vi.clearAllMocks();
  session.restaurantId = "r1";
});

describe("profile tabs", () => {
  it.each([
    ["/profile?tab=printing", "Impressão"],
    ["/profile?tab=nope", "Sobre"],
    ["/profile", "Sobre"],
    ["/profile?tab=horary", "Horários"],
  ])("%s opens %s", async (entry, label) => {
    api.getRestaurantProfile.mockResolvedValue(makeProfile());
    renderAt(entry);
    expect(screen.getByRole("tab", { name: label })).toHaveAttribute("aria-selected", "true");
    if (label === "Impressão") expect(screen.getByText("Configurações de impressão")).toBeVisible();
  });

  it("replaces the history entry and drops the parameter for the first tab", async () => {
    api.getRestaurantProfile.mockResolvedValue(makeProfile());
    renderAt("/profile");
    const user = userEvent.setup();
    await user.click(screen.getByRole("tab", { name: "Entrega" }));
    await waitFor(() => expect(where()).toBe("REPLACE /profile?tab=delivery"));
    await user.click(screen.getByRole("tab", { name: "Sobre" }));
    await waitFor(() => expect(where()).toBe("REPLACE /profile"));
    expect(screen.getByRole("tab", { name: "Sobre" })).toHaveAttribute("aria-selected", "true");
  });

  it("loads the profile once per restaurant and hands it to the shared session", async () => {
    const profile = makeProfile();
    api.getRestaurantProfile.mockResolvedValue(profile);
    renderAt("/profile");
    await waitFor(() => expect(session.setProfile).toHaveBeenCalledWith(profile));
    expect(api.getRestaurantProfile).toHaveBeenCalledWith("r1");
  });

  it("shows the load failure and loads again on retry", async () => {
    api.getRestaurantProfile.mockRejectedValueOnce(new Error("Sem conexão")).mockResolvedValue(makeProfile());
    renderAt("/profile");
    expect(await screen.findByText("Não foi possível carregar o perfil")).toBeVisible();
    expect(screen.getByText("Sem conexão")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Tentar novamente" }));
    await waitFor(() => expect(screen.queryByText("Sem conexão")).toBeNull());
    expect(api.getRestaurantProfile).toHaveBeenCalledTimes(2);
  });

  it("asks for a restaurant when none is active", () => {
    session.restaurantId = null;
    renderAt("/profile");
    expect(screen.getByText("Selecione um restaurante para continuar.")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Tentar novamente" })).toBeNull();
    expect(api.getRestaurantProfile).not.toHaveBeenCalled();
  });
});
