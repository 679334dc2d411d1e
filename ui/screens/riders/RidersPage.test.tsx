import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RiderStats } from "../../api/types";

const api = vi.hoisted(() => ({
  listRiderStats: vi.fn<(rid: string) => Promise<RiderStats[]>>(),
  createRider: vi.fn(),
  updateRider: vi.fn(),
}));
vi.mock("../../api/riders", () => api);
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1" }),
}));

const { RidersPage } = await import("./RidersPage");

const joao: RiderStats = {
  id: "m1",
  name: "João",
  phone: "11987654321",
  active: true,
  deliveredCount: 12,
  deliveringCount: 2,
};

function renderPage() {
  return render(
    <MemoryRouter>
      <RidersPage />
    </MemoryRouter>,
  );
}

afterEach(() => vi.clearAllMocks());

describe("riders list", () => {
  it("lists riders with their counts and WhatsApp, and switches one off with only the flag", async () => {
    api.listRiderStats.mockResolvedValue([joao]);
    api.updateRider.mockResolvedValue({});
    renderPage();
    const entry = await screen.findByTestId("rider-m1");
    expect(entry).toHaveTextContent("Ativo");
    expect(entry).toHaveTextContent("12 entregues · 2 em entrega · Ver pedidos e consolidação");
    expect(within(entry).getByTitle("Abrir conversa no WhatsApp")).toHaveAttribute(
      "href",
      "https://wa.me/5511987654321",
    );
    await userEvent.click(within(entry).getByRole("button", { name: "Desativar" }));
    expect(api.updateRider).toHaveBeenCalledWith("r1", "m1", { active: false });
    await waitFor(() => expect(api.listRiderStats).toHaveBeenCalledTimes(2));
  });

  it("registers a rider typed with the country code as his 11 digits", async () => {
    api.listRiderStats.mockResolvedValue([]);
    api.createRider.mockResolvedValue({});
    renderPage();
    expect(await screen.findByText("Nenhum motoboy cadastrado")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Novo motoboy" }));
    await userEvent.click(screen.getByRole("button", { name: "Salvar" }));
    expect(screen.getByText("Informe o nome")).toBeInTheDocument();
    expect(screen.getByText("Informe um WhatsApp válido")).toBeInTheDocument();

    await userEvent.type(screen.getByLabelText("Nome"), " Pedro ");
    const phone = screen.getByLabelText("WhatsApp");
    await userEvent.type(phone, "+55 11 98765-4321");
    expect(phone).toHaveValue("(11) 98765-4321");
    await userEvent.click(screen.getByRole("button", { name: "Salvar" }));
    expect(api.createRider).toHaveBeenCalledWith("r1", { name: "Pedro", phone: "11987654321" });
    await waitFor(() => expect(screen.queryByLabelText("Nome")).toBeNull());
  });

  it("shows the load failure in the panel when there is nothing to list", async () => {
    api.listRiderStats.mockRejectedValue(new Error(""));
    renderPage();
    const panel = await screen.findByTestId("error-panel");
    expect(panel).toHaveTextContent("Não foi possível carregar os motoboys");
    expect(panel).toHaveTextContent("Falha ao carregar motoboys.");
  });
});
