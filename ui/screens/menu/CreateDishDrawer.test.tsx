import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clickOutside } from "../../components/testing/clickOutside";
import { backend, editor, media, png, renderWith, resetMedia } from "./testing/formHarness";
import { makeDish } from "./testing/dishes";

vi.mock("../../api/dishes", async () => (await import("./testing/formHarness")).backend);
vi.mock("../../api/media", async (original) => ({
  ...(await original<typeof import("../../api/media")>()),
  ...(await import("./testing/formHarness")).media,
}));
vi.mock("../../session/RestaurantProfileProvider", async () => {
  const { profile } = await import("./testing/formHarness");
  return { useRestaurantProfile: () => profile };
});

const { CreateDishDrawer } = await import("./CreateDishDrawer");

beforeEach(() => {
  resetMedia();
  backend.listDishes.mockResolvedValue([]);
  backend.createDish.mockResolvedValue(makeDish("new1"));
});
afterEach(() => vi.clearAllMocks());

async function openDrawer() {
  const user = await renderWith(<CreateDishDrawer />);
  await user.click(screen.getByRole("button", { name: "Adicionar Prato" }));
  const drawer = screen.getByRole("dialog", { name: "Criar Pratos" });
  await user.type(within(drawer).getByLabelText("Nome do prato"), "Pastel");
  return { user, drawer };
}

async function pick(input: HTMLElement, file = png()) {
  await act(async () => {
    fireEvent.change(input, { target: { files: [file] } });
  });
}

describe("saving a new dish", () => {
  it("asks about a zero price on every attempt and saves a draft off the menu once confirmed", async () => {
    const { user, drawer } = await openDrawer();
    expect(within(drawer).getByRole("switch", { name: "No Cardápio" })).toBeChecked();

    await user.click(within(drawer).getByRole("button", { name: "Salvar rascunho" }));
    await user.click(within(screen.getByRole("alertdialog", { name: "Preço zerado" })).getByText("Voltar"));
    expect(backend.createDish).not.toHaveBeenCalled();

    await user.click(within(drawer).getByRole("button", { name: "Salvar rascunho" }));
    await user.click(
      within(screen.getByRole("alertdialog", { name: "Preço zerado" })).getByText("Continuar"),
    );
    await waitFor(() => expect(backend.createDish).toHaveBeenCalledTimes(1));
    expect(backend.createDish.mock.calls[0]![1]).toMatchObject({
      name: "Pastel",
      status: "draft",
      available: false,
      price_cents: 0,
    });
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Criar Pratos" })).toBeNull());
    expect(media.discardUploads).not.toHaveBeenCalled();
  });

  it("publishes with the switch's value and keeps the form when the backend refuses", async () => {
    const { user, drawer } = await openDrawer();
    fireEvent.change(within(drawer).getAllByLabelText("Preço")[0]!, { target: { value: "1250" } });
    backend.createDish.mockRejectedValueOnce(new Error("Nome já usado."));
    await user.click(within(drawer).getByRole("button", { name: "Publicar" }));
    const alert = await screen.findByRole("alertdialog", { name: "Não foi possível criar" });
    expect(alert).toHaveTextContent("Nome já usado.");
    expect(backend.createDish.mock.calls[0]![1]).toMatchObject({
      status: "published",
      available: true,
      price_cents: 1250,
    });
    expect(within(drawer).getByLabelText("Nome do prato")).toHaveValue("Pastel");
  });

  it("shows a validation message in the alert and sends nothing", async () => {
    const { user, drawer } = await openDrawer();
    fireEvent.change(within(drawer).getAllByLabelText("Preço")[0]!, { target: { value: "900" } });
    const choices = editor("Escolhas exclusivas");
    await user.click(choices.getByRole("button", { name: "Adicionar grupo" }));
    await user.type(choices.getByLabelText("Título do grupo"), "Tamanho");
    await user.type(choices.getAllByPlaceholderText("Nome da opção")[0]!, "Pequeno");
    await user.click(within(drawer).getByRole("button", { name: "Publicar" }));
    const alert = await screen.findByRole("alertdialog", { name: "Não foi possível criar" });
    expect(alert).toHaveTextContent("Preencha o título e pelo menos 2 opções em cada grupo de escolha.");
    expect(backend.createDish).not.toHaveBeenCalled();
  });
});

describe("photos of the form", () => {
  it("discards a replaced or removed pending photo at once and the rest in one request on closing", async () => {
    const { user, drawer } = await openDrawer();
    const dishInput = within(drawer).getByTestId("photo-input-dish");
    await pick(dishInput);
    await pick(dishInput);
    expect(media.discardUploads).toHaveBeenLastCalledWith("r1", ["key-1"]);

    await user.click(editor("Escolhas exclusivas").getByRole("button", { name: "Adicionar grupo" }));
    const optionInputs = editor("Escolhas exclusivas").getAllByTestId("photo-input-ingredient");
    await pick(optionInputs[0]!);
    await pick(optionInputs[1]!);
    await user.click(editor("Escolhas exclusivas").getAllByRole("button", { name: "Remover foto" })[1]!);
    expect(media.discardUploads).toHaveBeenLastCalledWith("r1", ["key-4"]);
    expect(media.uploadImage.mock.calls.map((call) => call[1])).toEqual([
      "dish",
      "dish",
      "ingredient",
      "ingredient",
    ]);

    media.discardUploads.mockClear();
    await user.click(within(drawer).getAllByRole("button", { name: "Fechar" })[0]!);
    await user.click(screen.getByRole("button", { name: "Descartar" }));
    expect(media.discardUploads).toHaveBeenCalledTimes(1);
    expect(media.discardUploads).toHaveBeenCalledWith("r1", ["key-2", "key-3"]);
  });

  it("refuses a photo above 8 MB under the field without any request", async () => {
    const real = await vi.importActual<typeof import("../../api/media")>("../../api/media");
    media.uploadImage.mockImplementation(real.uploadImage);
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    const { drawer } = await openDrawer();
    await pick(within(drawer).getByTestId("photo-input-dish"), png("grande.png", 9 * 1024 * 1024));
    expect(await within(drawer).findByText("A imagem deve ter no máximo 8 MB.")).toBeInTheDocument();
    expect(fetchSpy).not.toHaveBeenCalled();
    fetchSpy.mockRestore();
  });
});

describe("closing the drawer", () => {
  const drawer = () => screen.queryByRole("dialog", { name: "Criar Pratos" });

  it("closes an untouched form at once", async () => {
    const user = await renderWith(<CreateDishDrawer />);
    await user.click(screen.getByRole("button", { name: "Adicionar Prato" }));
    await user.keyboard("{Escape}");
    expect(drawer()).toBeNull();
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("keeps the form and its photo through a stray Esc or click, and drops both once discarded", async () => {
    const { user, drawer: open } = await openDrawer();
    await pick(within(open).getByTestId("photo-input-dish"));

    await user.keyboard("{Escape}");
    await user.click(
      within(screen.getByRole("alertdialog", { name: "Descartar alterações?" })).getByRole("button", {
        name: "Continuar editando",
      }),
    );
    expect(within(open).getByLabelText("Nome do prato")).toHaveValue("Pastel");
    expect(media.discardUploads).not.toHaveBeenCalled();

    await clickOutside();
    await user.click(screen.getByRole("button", { name: "Descartar" }));
    expect(drawer()).toBeNull();
    expect(media.discardUploads).toHaveBeenCalledExactlyOnceWith("r1", ["key-1"]);

    // Opened again, the form is blank and closes without a question.
    await user.click(screen.getByRole("button", { name: "Adicionar Prato" }));
    expect(within(drawer()!).getByLabelText("Nome do prato")).toHaveValue("");
    await user.keyboard("{Escape}");
    expect(drawer()).toBeNull();
  });
});
