import { http, HttpResponse } from "msw";
import { describe, expect, it } from "vitest";
import { buildSettings } from "../config/buildSettings";
import { discardUploads, MAX_IMAGE_BYTES, uploadImage } from "./media";
import { captureInto, startMockServer, type Captured } from "./testing/server";

const server = startMockServer();
const api = buildSettings.apiBaseUrl;
const STORAGE = "http://storage.test/bucket/upload-1?signature=abc";

function file(size: number, type = "image/png", name = "foto.png"): File {
  return new File([new Uint8Array(size)], name, { type });
}

function presignAndStorage(storageStatus = 200) {
  const seen: Captured[] = [];
  const capture = captureInto(seen);
  server.use(
    http.post(`${api}/v1/admin/restaurants/r1/media/presign`, async ({ request }) => {
      await capture(request);
      return HttpResponse.json({
        upload_url: STORAGE,
        storage_key: "uploads/r1/k1.png",
        read_url: "http://cdn/k1.png",
      });
    }),
    http.put("http://storage.test/bucket/upload-1", async ({ request }) => {
      const captured = await capture(request);
      captured.body = String((await request.arrayBuffer()).byteLength);
      return new HttpResponse(null, { status: storageStatus });
    }),
  );
  return seen;
}

describe("uploadImage", () => {
  it("presigns, PUTs the bytes without this client's headers and returns the pending image", async () => {
    const seen = presignAndStorage();
    const image = await uploadImage("r1", "dish", file(MAX_IMAGE_BYTES));
    expect(image).toEqual({
      storage_key: "uploads/r1/k1.png",
      url: "http://cdn/k1.png",
      content_type: "image/png",
    });

    const [presign, put] = seen;
    expect(JSON.parse(presign.body)).toEqual({
      purpose: "dish",
      content_type: "image/png",
      filename: "foto.png",
    });
    expect(put.method).toBe("PUT");
    expect(put.url.href).toBe(STORAGE);
    expect(put.headers.get("content-type")).toBe("image/png");
    expect(put.headers.has("authorization")).toBe(false);
    expect(put.headers.has("x-correlation-id")).toBe(false);
    expect(put.body).toBe(String(MAX_IMAGE_BYTES));
  });

  it.each([
    ["8388609 bytes", () => file(MAX_IMAGE_BYTES + 1), "A imagem deve ter no máximo 8 MB."],
    ["a GIF", () => file(10, "image/gif", "a.gif"), "Use uma imagem JPEG, PNG ou WebP."],
    ["a file without type", () => file(10, "", "a.png"), "Use uma imagem JPEG, PNG ou WebP."],
    [
      "a large PDF",
      () => file(MAX_IMAGE_BYTES + 1, "application/pdf", "a.pdf"),
      "Use uma imagem JPEG, PNG ou WebP.",
    ],
  ])("refuses %s before any request", async (_case, picked, message) => {
    const seen = presignAndStorage();
    await expect(uploadImage("r1", "logo", picked())).rejects.toThrow(message);
    expect(seen).toEqual([]);
  });

  it.each(["image/jpeg", "image/webp"])("accepts %s", async (type) => {
    presignAndStorage();
    await expect(uploadImage("r1", "ingredient", file(1, type, "x"))).resolves.toMatchObject({
      content_type: type,
    });
  });

  it("reports storage failures with their own messages", async () => {
    presignAndStorage(403);
    await expect(uploadImage("r1", "dish", file(5))).rejects.toThrow(
      "Falha no upload da imagem. Tente novamente.",
    );
    presignAndStorage();
    server.use(http.put("http://storage.test/bucket/upload-1", () => HttpResponse.error()));
    await expect(uploadImage("r1", "dish", file(5))).rejects.toThrow(
      "Não foi possível enviar a imagem para o storage.",
    );
  });

  it("reports a failed presign with the backend's message or the operation's fallback", async () => {
    server.use(
      http.post(`${api}/v1/admin/restaurants/r1/media/presign`, () => new HttpResponse("", { status: 500 })),
    );
    await expect(uploadImage("r1", "dish", file(5))).rejects.toThrow("Falha ao preparar o upload da imagem.");
  });
});

describe("discardUploads", () => {
  function captureDeletes() {
    const seen: Captured[] = [];
    const capture = captureInto(seen);
    server.use(
      http.delete(`${api}/v1/admin/restaurants/r1/media`, async ({ request }) => {
        await capture(request);
        return new HttpResponse(null, { status: 204 });
      }),
    );
    return seen;
  }

  it("sends the trimmed keys once each, in first-seen order", async () => {
    const seen = captureDeletes();
    await discardUploads("r1", [" k1 ", "k2", "", "k1", "   ", null, "k2 ", "k3"]);
    expect(seen).toHaveLength(1);
    expect(JSON.parse(seen[0].body)).toEqual({ storage_keys: ["k1", "k2", "k3"] });
  });

  it("sends nothing when no key is left", async () => {
    const seen = captureDeletes();
    await discardUploads("r1", ["", "  ", undefined]);
    await discardUploads("r1", []);
    expect(seen).toEqual([]);
  });

  it("fails with the backend's message so callers can log it", async () => {
    server.use(
      http.delete(`${api}/v1/admin/restaurants/r1/media`, () => new HttpResponse("", { status: 500 })),
    );
    await expect(discardUploads("r1", ["k1"])).rejects.toThrow("Falha ao remover imagens não salvas.");
  });
});
