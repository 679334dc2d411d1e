import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RestaurantProfile } from "../../api/types";
import { makeProfile } from "./testing/profile";

const api = vi.hoisted(() => ({
  updateProfileAbout: vi.fn(),
  updateProfileLogo: vi.fn(),
  clearProfileLogo: vi.fn(),
  updateProfileSlug: vi.fn(),
  updateProfileLocation: vi.fn(),
  updateDeliveryRules: vi.fn(),
  updateDeliveryNeighborhoods: vi.fn(),
  updateBusinessHours: vi.fn(),
  updateProfileSegments: vi.fn(),
}));
const slugs = vi.hoisted(() => ({ checkSlugAvailability: vi.fn() }));
const postal = vi.hoisted(() => ({ lookupPostalCode: vi.fn() }));
vi.mock("../../api/profile", () => api);
vi.mock("../../api/slugs", () => slugs);
vi.mock("../../api/restaurants", () => slugs);
vi.mock("../../api/postalCode", () => postal);

const { saveAbout, aboutFormFromProfile } = await import("./about");
type AboutForm = import("./about").AboutForm;
const { LocationSection } = await import("./LocationSection");
const { DeliverySection } = await import("./DeliverySection");
const { HoursSection } = await import("./HoursSection");
const { AboutSection } = await import("./AboutSection");
const { CategoriesSection } = await import("./CategoriesSection");

const echo = (patch: Partial<RestaurantProfile>) => Promise.resolve(makeProfile(patch));

beforeEach(() => {
  slugs.checkSlugAvailability.mockResolvedValue({ available: true });
  api.updateProfileAbout.mockImplementation((_rid, body: { trade_name: string; about: string }) =>
    echo({ trade_name: body.trade_name, about: body.about }),
  );
  api.updateProfileLogo.mockImplementation(() => echo({ logo_url: "https://cdn/logo.png" }));
  api.clearProfileLogo.mockImplementation(() => echo({ logo_url: null }));
  api.updateProfileSlug.mockImplementation((_rid, slug: string) => echo({ slug }));
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe("saving Sobre", () => {
  const profile = makeProfile();
  const logo = { storage_key: "k1", url: "https://cdn/k1.png", content_type: "image/png" };
  const calls = () =>
    [api.updateProfileAbout, api.updateProfileLogo, api.clearProfileLogo, api.updateProfileSlug].map(
      (fn) => fn.mock.calls.length,
    );

  it.each([
    ["only the description", { about: "Nova descrição" }, [1, 0, 0, 0]],
    ["a new logo", { newLogo: logo }, [1, 1, 0, 0]],
    ["a removed logo", { clearLogo: true }, [1, 0, 1, 0]],
    ["a new logo and slug", { newLogo: logo, slug: "bella-centro" }, [1, 1, 0, 1]],
  ])("with %s", async (_name, patch: Partial<AboutForm>, expected) => {
    const result = await saveAbout("r1", { ...aboutFormFromProfile(profile), ...patch });
    expect(calls()).toEqual(expected);
    expect(slugs.checkSlugAvailability).toHaveBeenCalledWith(patch.slug ?? "pizzaria-bella", "r1");
    expect("saved" in result && result.saved.slug).toBe(patch.slug ?? "pizzaria-bella");
  });

  it("stops before any change when the slug turned out taken", async () => {
    slugs.checkSlugAvailability.mockResolvedValue({ available: false, reason: "taken" });
    const result = await saveAbout("r1", { ...aboutFormFromProfile(profile), slug: "outra" });
    expect(result).toEqual({ slugStatus: { state: "taken", message: null } });
    expect(calls()).toEqual([0, 0, 0, 0]);
  });
});

describe("Sobre form", () => {
  it("derives the slug from the name while the restaurant has none, and saves just the description", async () => {
    const onSaved = vi.fn();
    const profile = makeProfile({ slug: "", trade_name: "Bar do Zé" });
    render(<AboutSection restaurantId="r1" profile={profile} onSaved={onSaved} />);
    expect(screen.getByLabelText("Link da loja (slug)")).toHaveValue("bar-do-ze");
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    await user.clear(screen.getByLabelText("Nome do estabelecimento"));
    await user.type(screen.getByLabelText("Nome do estabelecimento"), "!!!");
    expect(screen.getByLabelText("Link da loja (slug)")).toHaveValue("");
    expect(screen.getByText("Defina um slug para montar o link da loja.")).toBeVisible();
    expect(screen.getByRole("button", { name: "Salvar" })).toBeDisabled();
    await user.type(screen.getByLabelText("Nome do estabelecimento"), "{Backspace>3}Bar do Zé");
    expect(screen.getByLabelText("Link da loja (slug)")).toHaveValue("bar-do-ze");
    await waitFor(() => expect(screen.getByRole("button", { name: "Salvar" })).toBeEnabled());
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(api.updateProfileAbout).toHaveBeenCalledWith("r1", {
      trade_name: "Bar do Zé",
      about: "Forno a lenha",
    });
    expect(api.updateProfileSlug).toHaveBeenCalledWith("r1", "bar-do-ze");
    expect(await screen.findByRole("status")).toHaveTextContent("Salvo");
  });
});

describe("Localização", () => {
  it("fills the address from the CEP, moves to the number, and blocks saving after a failed lookup", async () => {
    const onSaved = vi.fn();
    api.updateProfileLocation.mockImplementation(() => echo({}));
    postal.lookupPostalCode
      .mockResolvedValueOnce({
        uf: "Rio de Janeiro",
        city: "Rio de Janeiro",
        address: "Rua do Ouvidor",
        neighborhood: "",
      })
      .mockResolvedValueOnce(null);
    render(<LocationSection restaurantId="r1" profile={makeProfile()} onSaved={onSaved} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    const cep = screen.getByLabelText("CEP");
    await user.clear(cep);
    await user.type(cep, "20010020");
    await waitFor(() => expect(screen.getByLabelText("Endereço")).toHaveValue("Rua do Ouvidor"));
    expect(cep).toHaveValue("20010-020");
    expect(screen.getByLabelText("UF")).toHaveValue("RJ");
    expect(screen.getByLabelText("Bairro")).toHaveValue("Bela Vista");
    await waitFor(() => expect(screen.getByLabelText("Nº")).toHaveFocus());

    await user.clear(cep);
    await user.type(cep, "99999999");
    expect(await screen.findByText("CEP não encontrado.")).toBeVisible();
    expect(screen.getByLabelText("Cidade")).toHaveValue("");
    expect(screen.getByRole("button", { name: "Salvar" })).toBeDisabled();
    expect(api.updateProfileLocation).not.toHaveBeenCalled();
  });
});

describe("Entrega", () => {
  it("saves the rules and then the neighbourhoods, at fee 0 in fixed mode", async () => {
    const order: string[] = [];
    api.updateDeliveryRules.mockImplementation((_rid, body: unknown) => {
      order.push("rules");
      return Promise.resolve({ body });
    });
    api.updateDeliveryNeighborhoods.mockImplementation(() => {
      order.push("neighborhoods");
      return echo({ delivery_fee_mode: "fixed" });
    });
    const onSaved = vi.fn();
    const profile = makeProfile({
      delivery_fee_mode: "zone",
      delivery_neighborhoods: [
        { neighborhood_name: "Centro", city: "São Paulo", state: "SP", fee_cents: 800 },
      ],
    });
    render(<DeliverySection restaurantId="r1" profile={profile} onSaved={onSaved} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    await user.clear(screen.getByLabelText("Raio de entrega (km)"));
    await user.type(screen.getByLabelText("Raio de entrega (km)"), "2,5");
    await user.type(screen.getByLabelText("Buscar por bairros"), "Moema{Enter}");
    await user.click(screen.getByRole("radio", { name: "Taxa fixa" }));
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    expect(screen.getByRole("alertdialog")).toHaveTextContent(
      "Com a taxa fixa, a taxa do bairro cadastrado volta a zero. Salvar mesmo assim?",
    );
    expect(api.updateDeliveryRules).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "Salvar com taxa fixa" }));

    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(order).toEqual(["rules", "neighborhoods"]);
    expect(api.updateDeliveryRules.mock.calls[0][1]).toMatchObject({
      delivery_radius_meters: 2500,
      delivery_fee_mode: "fixed",
    });
    expect(api.updateDeliveryNeighborhoods.mock.calls[0][1]).toEqual([
      { neighborhood_name: "Centro", city: "São Paulo", state: "SP", fee_cents: 0 },
      { neighborhood_name: "Moema", city: "São Paulo", state: "SP", fee_cents: 0 },
    ]);
    expect(screen.getByRole("button", { name: "Editar" })).toBeVisible();
    expect(screen.getByRole("status")).toHaveTextContent("Salvo");
  });

  it("shows a neighbourhood list with a nameless entry and saves only the named ones", async () => {
    api.updateDeliveryRules.mockResolvedValue({});
    api.updateDeliveryNeighborhoods.mockImplementation(() => echo({}));
    const profile = makeProfile({
      delivery_fee_mode: "zone",
      delivery_neighborhoods: [
        { city: "São Paulo", state: "SP", fee_cents: 300 },
        { neighborhood_name: "Centro", city: "São Paulo", state: "SP", fee_cents: 800 },
      ] as unknown as RestaurantProfile["delivery_neighborhoods"],
    });
    const onSaved = vi.fn();
    render(<DeliverySection restaurantId="r1" profile={profile} onSaved={onSaved} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    expect(screen.getAllByTestId("zone-fee-row")).toHaveLength(1);
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(api.updateDeliveryNeighborhoods.mock.calls[0][1]).toEqual([
      { neighborhood_name: "Centro", city: "São Paulo", state: "SP", fee_cents: 800 },
    ]);
  });

  it("refuses a zero radius without asking the backend and keeps the typed values", async () => {
    render(<DeliverySection restaurantId="r1" profile={makeProfile()} onSaved={vi.fn()} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    await user.clear(screen.getByLabelText("Raio de entrega (km)"));
    await user.type(screen.getByLabelText("Raio de entrega (km)"), "0");
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    expect(screen.getByText("Informe um raio de entrega válido em km.")).toBeVisible();
    expect(screen.getByLabelText("Raio de entrega (km)")).toHaveValue("0");
    expect(api.updateDeliveryRules).not.toHaveBeenCalled();
  });
});

describe("Horários", () => {
  it("closes a day and hands the answer over; a failure is shown and keeps edit mode", async () => {
    const saved = makeProfile({ business_hours: [] });
    api.updateBusinessHours.mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce(saved);
    const onSaved = vi.fn();
    render(<HoursSection restaurantId="r1" profile={makeProfile()} onSaved={onSaved} />);
    const user = userEvent.setup();
    const tuesday = screen.getByRole("checkbox", { name: "Terça-feira" });
    expect(tuesday).toBeChecked();
    expect(tuesday).toBeDisabled();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    await user.click(tuesday);
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    await waitFor(() => expect(api.updateBusinessHours).toHaveBeenCalledWith("r1", []));
    expect(await screen.findByRole("alert")).toHaveTextContent("offline");
    expect(screen.getByRole("button", { name: "Salvar" })).toBeVisible();
    await act(async () => screen.getByRole("button", { name: "Salvar" }).click());
    expect(onSaved).toHaveBeenCalledWith(saved);
    expect(screen.queryByRole("button", { name: "Salvar" })).toBeNull();
    expect(screen.getByRole("status")).toHaveTextContent("Salvo");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("brings a reopened day back with its saved window and refuses a cleared time", async () => {
    const profile = makeProfile({
      business_hours: [{ day_of_week: 5, opens_at: "18:00:00", closes_at: "02:00:00" }],
    });
    render(<HoursSection restaurantId="r1" profile={profile} onSaved={vi.fn()} />);
    const user = userEvent.setup();
    expect(screen.getByText("Fecha às 02:00 do dia seguinte.")).toBeVisible();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    const friday = screen.getByRole("checkbox", { name: "Sexta-feira" });
    await user.click(friday);
    await user.click(friday);
    expect(screen.getByLabelText("Sexta-feira: abre às")).toHaveValue("18:00");
    expect(screen.getByLabelText("Sexta-feira: fecha às")).toHaveValue("02:00");

    await user.clear(screen.getByLabelText("Sexta-feira: fecha às"));
    expect(screen.getByText("Informe o horário de abertura e o de fechamento.")).toBeVisible();
    expect(screen.getByRole("button", { name: "Salvar" })).toBeDisabled();
    expect(api.updateBusinessHours).not.toHaveBeenCalled();
  });

  it("asks before saving over a day that had more than one window", async () => {
    const lunchAndDinner = [
      { day_of_week: 1, opens_at: "11:00", closes_at: "15:00" },
      { day_of_week: 1, opens_at: "18:00", closes_at: "23:00" },
    ];
    api.updateBusinessHours.mockImplementation((_rid, hours) => echo({ business_hours: hours }));
    render(
      <HoursSection
        restaurantId="r1"
        profile={makeProfile({ business_hours: lunchAndDinner })}
        onSaved={vi.fn()}
      />,
    );
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    expect(screen.getByText("Este dia tinha 2 horários cadastrados; ao salvar, fica só este.")).toBeVisible();
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    const ask = screen.getByRole("alertdialog");
    expect(ask).toHaveTextContent("Segunda-feira: tem mais de um horário cadastrado.");
    await user.click(screen.getByRole("button", { name: "Voltar" }));
    expect(api.updateBusinessHours).not.toHaveBeenCalled();

    await user.click(screen.getByRole("button", { name: "Salvar" }));
    await user.click(screen.getByRole("button", { name: "Salvar assim" }));
    await waitFor(() =>
      expect(api.updateBusinessHours).toHaveBeenCalledWith("r1", [
        { day_of_week: 1, opens_at: "18:00", closes_at: "23:00" },
      ]),
    );
  });
});

describe("failures of Localização and Categorias", () => {
  it.each([
    ["the backend's message", new Error("CEP fora da área"), "CEP fora da área"],
    ["a fallback", new Error(""), "Falha ao salvar o endereço."],
  ])("Localização shows %s and stays in edit mode", async (_c, error, text) => {
    api.updateProfileLocation.mockRejectedValueOnce(error).mockImplementationOnce(() => echo({}));
    render(<LocationSection restaurantId="r1" profile={makeProfile()} onSaved={vi.fn()} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(text);
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Salvo");
    expect(screen.getByRole("button", { name: "Editar" })).toBeVisible();
  });

  it("Categorias shows the failure, then Salvo", async () => {
    api.updateProfileSegments
      .mockRejectedValueOnce(new Error("Segmento inválido"))
      .mockImplementationOnce(() => echo({}));
    render(<CategoriesSection restaurantId="r1" profile={makeProfile()} onSaved={vi.fn()} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Editar" }));
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Segmento inválido");
    expect(screen.getByRole("button", { name: "Salvar" })).toBeVisible();
    await user.click(screen.getByRole("button", { name: "Salvar" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Salvo");
  });
});
