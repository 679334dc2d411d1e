import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { UserEvent } from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backend, media, png, renderWith, resetMedia } from "./testing/formHarness";
import { makeDish } from "./testing/dishes";

vi.mock("../../api/dishes", async () => (await import("./testing/formHarness")).backend);
vi.mock("../../api/media", async () => (await import("./testing/formHarness")).media);
vi.mock("../../session/RestaurantProfileProvider", async () => {
  const { profile } = await import("./testing/formHarness");
  return { useRestaurantProfile: () => profile };
});

const { EditDishButton } = await import("./EditDishDialog");

type User = UserEvent;

const saved = makeDish("d1234567890", {
  name: "Pizza",
  status: "draft",
  availability: false,
  imageMediaId: "m1",
  imageUrl: "http://storage/saved.png",
  ingredients: [
    {
      id: "i1",
      name: "Queijo",
      amount: 1,
      unit: "un",
      mandatory: true,
      adicional: false,
      additionalPrice: 0,
      available: true,
      unavailableUntil: null,
      imageMediaId: "m2",
      imageUrl: "http://storage/queijo.png",
    },
  ],
});

beforeEach(() => {
  resetMedia();
  backend.listDishes.mockResolvedValue([saved]);
  backend.updateDish.mockImplementation(async () => saved);
});
afterEach(() => vi.clearAllMocks());

async function openDialog(dish = saved) {
  const user = await renderWith(<EditDishButton dish={dish} />);
  await user.click(screen.getByRole("button", { name: "Editar prato" }));
  return { user, dialog: screen.getByRole("dialog") };
}

describe("edit dialog", () => {
  it("titles the dish by its short id and sends status, availability and a cleared photo", async () => {
    const { user, dialog } = await openDialog();
    expect(dialog).toHaveTextContent("Prato d1234567");
    await user.click(within(dialog).getByRole("switch", { name: "Rascunho" }));
    await user.click(within(dialog).getByRole("switch", { name: "Fora do cardápio" }));
    const removals = within(dialog).getAllByRole("button", { name: "Remover foto" });
    await user.click(removals[0]!);
    fireEvent.change(within(dialog).getAllByLabelText("Preço")[0]!, { target: { value: "4500" } });
    await user.click(within(dialog).getByRole("button", { name: "Salvar" }));
    await waitFor(() => expect(backend.updateDish).toHaveBeenCalledTimes(1));
    const [rid, id, body] = backend.updateDish.mock.calls[0]!;
    expect([rid, id]).toEqual(["r1", "d1234567890"]);
    expect(body).toMatchObject({
      status: "published",
      available: true,
      clear_image: true,
      price_cents: 4500,
    });
    expect(body.new_image).toBeUndefined();
    // The ingredient keeps its saved photo by reference.
    expect(body.ingredients).toEqual([expect.objectContaining({ name: "Queijo", image_media_id: "m2" })]);
    expect(media.discardUploads).not.toHaveBeenCalled();
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("a new upload replaces the clearing, and closing discards only unsaved photos", async () => {
    const { user, dialog } = await openDialog();
    await user.click(within(dialog).getAllByRole("button", { name: "Remover foto" })[0]!);
    await act(async () => {
      fireEvent.change(within(dialog).getByTestId("photo-input-dish"), { target: { files: [png()] } });
    });
    await act(async () => {
      fireEvent.change(within(dialog).getAllByTestId("photo-input-ingredient")[0]!, {
        target: { files: [png()] },
      });
    });
    expect(media.discardUploads).not.toHaveBeenCalled(); // saved photos are never discarded
    await user.click(within(dialog).getAllByRole("button", { name: "Fechar" })[0]!);
    expect(media.discardUploads).not.toHaveBeenCalled(); // nor the new ones before the operator agrees
    await user.click(screen.getByRole("button", { name: "Descartar" }));
    expect(media.discardUploads).toHaveBeenCalledTimes(1);
    expect(media.discardUploads).toHaveBeenCalledWith("r1", ["key-1", "key-2"]);
    expect(backend.updateDish).not.toHaveBeenCalled();
  });

  const nameTyped = (user: User, dialog: HTMLElement) =>
    user.type(within(dialog).getByLabelText("Nome do prato"), "!");
  const statusBackAndForth = async (user: User, dialog: HTMLElement) => {
    await user.click(within(dialog).getByRole("switch", { name: "Rascunho" }));
    await user.click(within(dialog).getByRole("switch", { name: "Publicado" }));
  };
  const savedPhotoRemoved = (user: User, dialog: HTMLElement) =>
    user.click(within(dialog).getAllByRole("button", { name: "Remover foto" })[0]!);

  it.each([
    ["nothing was changed", false, async () => {}],
    ["the name was changed", true, nameTyped],
    ["a switch was turned and turned back", false, statusBackAndForth],
    ["the saved photo was removed", true, savedPhotoRemoved],
  ])("when %s, Esc asks first: %s", async (_case, asks, change) => {
    const { user, dialog } = await openDialog();
    await change(user, dialog);
    await user.keyboard("{Escape}");
    if (asks) {
      await user.click(screen.getByRole("button", { name: "Continuar editando" }));
      expect(dialog).toBeInTheDocument();
      await user.keyboard("{Escape}");
      await user.click(screen.getByRole("button", { name: "Descartar" }));
    } else {
      expect(screen.queryByRole("alertdialog")).toBeNull();
    }
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(backend.updateDish).not.toHaveBeenCalled();
  });

  it("is not offered for a dish of an unknown category", async () => {
    await renderWith(<EditDishButton dish={makeDish("x", { category: "sushi-bar" })} />);
    expect(screen.queryByRole("button", { name: "Editar prato" })).toBeNull();
  });
});
