// A photo picked in a form stays pending until the record is saved. Replacing or removing a pending
// photo gives back its storage key so that the file can be discarded at once; a saved photo is only
// marked for clearing, never discarded from here.

import type { PendingImage } from "../../api/types";
import type { PhotoState } from "./draft";

type WithPhoto = PhotoState & { imageUrl?: string | null; imageMediaId?: string | null };

export interface PhotoChange<T> {
  entry: T;
  /** Key of a pending photo that nothing will ever save. */
  discard: string | null;
}

export function withUploadedPhoto<T extends WithPhoto>(entry: T, image: PendingImage): PhotoChange<T> {
  return {
    entry: { ...entry, pendingImage: image, clearImage: false },
    discard: entry.pendingImage?.storage_key ?? null,
  };
}

export function withoutPhoto<T extends WithPhoto>(entry: T): PhotoChange<T> {
  const saved = Boolean(entry.imageMediaId || entry.imageUrl);
  return {
    entry: { ...entry, pendingImage: null, clearImage: saved },
    discard: entry.pendingImage?.storage_key ?? null,
  };
}

/** The picture the field shows: the pending one, else the saved one unless it is being removed. */
export function shownPhotoUrl(entry: WithPhoto): string | null {
  if (entry.pendingImage) return entry.pendingImage.url;
  if (entry.clearImage) return null;
  return entry.imageUrl ?? null;
}
