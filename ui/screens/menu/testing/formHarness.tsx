// Mocks of the backend and the session for the form tests, and a render inside a DishesProvider.

import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { vi } from "vitest";
import type { Dish, ImagePurpose, PendingImage } from "../../../api/types";

export const backend = {
  listDishes: vi.fn<(rid: string) => Promise<Dish[]>>(),
  createDish: vi.fn<(rid: string, body: Record<string, unknown>) => Promise<Dish>>(),
  updateDish: vi.fn<(rid: string, id: string, body: Record<string, unknown>) => Promise<Dish>>(),
  deleteDish: vi.fn<(rid: string, id: string) => Promise<void>>(),
};

export const media = {
  uploadImage: vi.fn<(rid: string, purpose: ImagePurpose, file: File) => Promise<PendingImage>>(),
  discardUploads: vi.fn<(rid: string, keys: readonly string[]) => Promise<void>>(),
};

let uploads = 0;
export function resetMedia() {
  uploads = 0;
  media.uploadImage.mockImplementation(async () => {
    uploads += 1;
    return { storage_key: `key-${uploads}`, url: `http://storage/key-${uploads}`, content_type: "image/png" };
  });
  media.discardUploads.mockResolvedValue();
}

export const profile = {
  restaurantId: "r1",
  ownerId: null,
  profile: { timezone: "America/Sao_Paulo" },
};

export const png = (name = "foto.png", size = 10) =>
  new File([new Uint8Array(size)], name, { type: "image/png" });

export async function renderWith(node: ReactNode) {
  const { DishesProvider } = await import("../DishesProvider");
  const user = userEvent.setup();
  render(<DishesProvider>{node}</DishesProvider>);
  return user;
}

/** The section of an editor by its heading. */
export function editor(heading: string) {
  return within(screen.getByRole("heading", { name: heading }).closest("section")!);
}
