import { asRecord, textOf } from "./json";
import { restaurantPath } from "./paths";
import { apiRequest, requestRecord } from "./request";
import type { ImagePurpose, PendingImage } from "./types";

export const MAX_IMAGE_BYTES = 8 * 1024 * 1024;
export const IMAGE_TYPES = ["image/jpeg", "image/png", "image/webp"] as const;

export const IMAGE_TYPE_MESSAGE = "Use uma imagem JPEG, PNG ou WebP.";
export const IMAGE_SIZE_MESSAGE = "A imagem deve ter no máximo 8 MB.";
export const STORAGE_UNREACHABLE_MESSAGE = "Não foi possível enviar a imagem para o storage.";
export const STORAGE_UPLOAD_FAILED_MESSAGE = "Falha no upload da imagem. Tente novamente.";

const PRESIGN_FAILED = "Falha ao preparar o upload da imagem.";

export interface PresignedUpload {
  upload_url: string;
  storage_key: string;
  read_url: string;
}

export function presignUpload(
  restaurantId: string,
  request: { purpose: ImagePurpose; content_type: string; filename: string },
): Promise<PresignedUpload> {
  return requestRecord(
    restaurantPath(restaurantId, "media", "presign"),
    {
      method: "POST",
      body: { purpose: request.purpose, content_type: request.content_type, filename: request.filename },
      fallbackError: PRESIGN_FAILED,
    },
    (raw) => {
      const answer = asRecord(raw);
      return {
        upload_url: textOf(answer.upload_url),
        storage_key: textOf(answer.storage_key),
        read_url: textOf(answer.read_url),
      };
    },
  );
}

/** Checks the file, presigns and PUTs its bytes to storage; the image belongs to no record until saved. */
export async function uploadImage(
  restaurantId: string,
  purpose: ImagePurpose,
  file: File,
): Promise<PendingImage> {
  const contentType = file.type;
  if (!(IMAGE_TYPES as readonly string[]).includes(contentType)) throw new Error(IMAGE_TYPE_MESSAGE);
  if (file.size > MAX_IMAGE_BYTES) throw new Error(IMAGE_SIZE_MESSAGE);

  const presigned = await presignUpload(restaurantId, {
    purpose,
    content_type: contentType,
    filename: file.name,
  });
  if (presigned.upload_url === "" || presigned.storage_key === "") throw new Error(PRESIGN_FAILED);

  let response: Response;
  try {
    // The bytes themselves, not the File: every fetch implementation takes an ArrayBuffer as is.
    const bytes = await file.arrayBuffer();
    // The storage URL carries its own authorisation: none of this client's headers go with it.
    response = await fetch(presigned.upload_url, {
      method: "PUT",
      headers: { "Content-Type": contentType },
      body: bytes,
    });
  } catch {
    throw new Error(STORAGE_UNREACHABLE_MESSAGE);
  }
  if (!response.ok) throw new Error(STORAGE_UPLOAD_FAILED_MESSAGE);
  return { storage_key: presigned.storage_key, url: presigned.read_url, content_type: contentType };
}

/** Deletes uploaded images that no saved record uses; blank and repeated keys are dropped. */
export async function discardUploads(
  restaurantId: string,
  keys: readonly (string | null | undefined)[],
): Promise<void> {
  const unique: string[] = [];
  for (const key of keys) {
    const trimmed = typeof key === "string" ? key.trim() : "";
    if (trimmed !== "" && !unique.includes(trimmed)) unique.push(trimmed);
  }
  if (unique.length === 0) return;
  await apiRequest(restaurantPath(restaurantId, "media"), {
    method: "DELETE",
    body: { storage_keys: unique },
    fallbackError: "Falha ao remover imagens não salvas.",
  });
}
