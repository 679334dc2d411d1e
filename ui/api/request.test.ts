import { http, HttpResponse } from "msw";
import { describe, expect, it } from "vitest";
import { buildSettings } from "../config/buildSettings";
import { hostedAuthClient } from "../session/hostedAuthClient";
import { apiErrorMessage, apiRequest, ApiError, newCorrelationId, rewriteApiPath } from "./request";
import { captureInto, startMockServer, type Captured } from "./testing/server";

const server = startMockServer();
const api = (path: string) => `${buildSettings.apiBaseUrl}${path}`;

describe("rewriteApiPath", () => {
  it.each([
    ["/v1/restaurants/r1/orders", "/v1/admin/restaurants/r1/orders"],
    ["/v1/me/restaurants", "/v1/admin/me/restaurants"],
    ["/v1/discover/slugs/available?slug=a", "/v1/discover/slugs/available?slug=a"],
    ["/v1/discoverable", "/v1/discoverable"],
    ["/v1/admin/restaurants", "/v1/admin/restaurants"],
    ["/v1/webhooks/pay", "/v1/webhooks/pay"],
    ["/v1/ops/health", "/v1/ops/health"],
    ["/v1/webhooks", "/v1/admin/webhooks"],
    ["/v2/restaurants", "/v2/restaurants"],
    ["/health", "/health"],
    ["v1/restaurants", "v1/restaurants"],
  ])("%s → %s", (path, expected) => {
    expect(rewriteApiPath(path)).toBe(expected);
  });
});

describe("apiErrorMessage", () => {
  it.each([
    [{ error: "Pedido não encontrado." }, "fallback", "Pedido não encontrado."],
    [{ error: "" }, "fallback", "fallback"],
    [{ error: 42 }, "fallback", "fallback"],
    [{ message: "x" }, undefined, "Falha ao comunicar com o servidor."],
    [["error"], "fallback", "fallback"],
    ["texto", "fallback", "fallback"],
    [null, undefined, "Falha ao comunicar com o servidor."],
  ])("%j with fallback %s", (body, fallback, expected) => {
    expect(apiErrorMessage(body, fallback)).toBe(expected);
  });
});

describe("newCorrelationId", () => {
  it("is a dashless version-4 UUID", () => {
    const id = newCorrelationId();
    expect(id).toMatch(/^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$/);
    expect(newCorrelationId()).not.toBe(id);
  });

  it("falls back to random bytes outside secure contexts", () => {
    const original = globalThis.crypto.randomUUID;
    Object.defineProperty(globalThis.crypto, "randomUUID", { value: undefined, configurable: true });
    try {
      expect(newCorrelationId()).toMatch(/^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$/);
    } finally {
      Object.defineProperty(globalThis.crypto, "randomUUID", { value: original, configurable: true });
    }
  });
});

describe("apiRequest", () => {
  function answer(status: number, body: string | null, seen: Captured[] = []) {
    const capture = captureInto(seen);
    server.use(
      http.all(`${buildSettings.apiBaseUrl}/*`, async ({ request }) => {
        await capture(request);
        return new HttpResponse(body, { status, headers: { "Content-Type": "application/json" } });
      }),
    );
    return seen;
  }

  async function failure(promise: Promise<unknown>): Promise<ApiError> {
    const error = await promise.then(
      () => null,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ApiError);
    return error as ApiError;
  }

  it("sends GET to the base URL with the rewritten path, a fresh correlation id and no body", async () => {
    const seen = answer(200, '[{"id":1}]');
    await expect(apiRequest("/v1/restaurants/r1/orders")).resolves.toEqual([{ id: 1 }]);
    await apiRequest("/v1/restaurants/r1/orders");
    const [first, second] = seen;
    expect(first.method).toBe("GET");
    expect(first.url.href).toBe(api("/v1/admin/restaurants/r1/orders"));
    expect(first.body).toBe("");
    expect(first.headers.has("content-type")).toBe(false);
    expect(first.headers.has("authorization")).toBe(false);
    expect(first.headers.get("x-correlation-id")).toMatch(/^[0-9a-f]{32}$/);
    expect(second.headers.get("x-correlation-id")).toMatch(/^[0-9a-f]{32}$/);
    expect(second.headers.get("x-correlation-id")).not.toBe(first.headers.get("x-correlation-id"));
  });

  it("serialises the body as JSON and keeps given headers", async () => {
    const seen = answer(200, "{}");
    await apiRequest("/v1/restaurants/r1/status", {
      method: "POST",
      body: { status_code: "PAUSED", reason: "x" },
      headers: { "x-correlation-id": "given-id" },
    });
    await apiRequest("/v1/x", { method: "POST", body: [], headers: { "Content-Type": "text/plain" } });
    await apiRequest("/v1/y", { correlationId: "from-option" });
    expect(seen[0].method).toBe("POST");
    expect(JSON.parse(seen[0].body)).toEqual({ status_code: "PAUSED", reason: "x" });
    expect(seen[0].headers.get("content-type")).toBe("application/json");
    expect(seen[0].headers.get("x-correlation-id")).toBe("given-id");
    expect(seen[1].headers.get("content-type")).toBe("text/plain");
    expect(seen[1].body).toBe("[]");
    expect(seen[2].headers.get("x-correlation-id")).toBe("from-option");
  });

  it.each([
    [200, "", null],
    [204, null, null],
    [200, "not json", null],
    [201, '{"id":"d1"}', { id: "d1" }],
    [200, "null", null],
  ])("status %i with body %j resolves to %j", async (status, body, expected) => {
    answer(status, body);
    await expect(apiRequest("/v1/me/restaurants")).resolves.toEqual(expected);
  });

  it.each([
    [
      401,
      '{"error":"token inválido"}',
      "Fallback",
      "Sessão expirada ou ausente. Entre novamente para continuar.",
    ],
    [403, '{"error":"Restaurante de outro dono."}', "Fallback", "Restaurante de outro dono."],
    [403, "", "Fallback", "Você não tem permissão para acessar este restaurante."],
    [403, '{"error":""}', undefined, "Você não tem permissão para acessar este restaurante."],
    [500, '{"error":""}', "Falha ao carregar os pedidos.", "Falha ao carregar os pedidos."],
    [500, '{"error":""}', undefined, "Falha ao comunicar com o servidor."],
    [502, "<html>Bad gateway</html>", "Falha ao carregar os pedidos.", "Falha ao carregar os pedidos."],
    [404, '{"error":"Pedido não encontrado."}', "Fallback", "Pedido não encontrado."],
    [422, '{"error":{"code":1}}', "Fallback", "Fallback"],
  ])("status %i with body %j and fallback %j fails with %j", async (status, body, fallbackError, message) => {
    answer(status, body);
    const error = await failure(apiRequest("/v1/restaurants/r1/orders", { fallbackError }));
    expect(error.message).toBe(message);
    expect(error.status).toBe(status);
  });

  it("reports a network failure with the connection message", async () => {
    server.use(http.all(`${buildSettings.apiBaseUrl}/*`, () => HttpResponse.error()));
    const error = await failure(apiRequest("/v1/me/restaurants", { fallbackError: "x" }));
    expect(error.message).toBe(
      "Não foi possível conectar ao servidor. Verifique a conexão e tente novamente.",
    );
    expect(error.status).toBeNull();
  });
});

describe("apiRequest with the hosted sign-in client", () => {
  const authUrl = `${buildSettings.hostedServiceUrl}/auth/v1`;
  const user = {
    id: "user-1",
    aud: "authenticated",
    role: "authenticated",
    email: "dono@example.com",
    email_confirmed_at: "2026-01-01T00:00:00Z",
    app_metadata: { product_role: "restaurant_owner" },
    user_metadata: {},
    identities: [],
    created_at: "2026-01-01T00:00:00Z",
  };

  it("sends the session's access token as bearer and drops any given Authorization when signed out", async () => {
    const authSeen: Captured[] = [];
    const captureAuth = captureInto(authSeen);
    server.use(
      http.post(`${authUrl}/token`, async ({ request }) => {
        await captureAuth(request);
        return HttpResponse.json({
          access_token: "access-token-1",
          token_type: "bearer",
          expires_in: 3600,
          expires_at: Math.floor(Date.now() / 1000) + 3600,
          refresh_token: "refresh-1",
          user,
        });
      }),
      http.post(`${authUrl}/logout`, () => new HttpResponse(null, { status: 204 })),
    );
    const seen = answer(200, "[]");

    const signIn = await hostedAuthClient.signInWithPassword({ email: user.email, password: "segredo1" });
    expect(signIn.error).toBeNull();
    expect(authSeen[0].headers.get("apikey")).toBe(buildSettings.hostedServiceKey);
    await apiRequest("/v1/me/restaurants", { headers: { Authorization: "Bearer forged" } });
    expect(seen[0].headers.get("authorization")).toBe("Bearer access-token-1");

    await hostedAuthClient.signOut();
    await apiRequest("/v1/me/restaurants", { headers: { Authorization: "Bearer forged" } });
    expect(seen[1].headers.has("authorization")).toBe(false);
  });

  function answer(status: number, body: string) {
    const seen: Captured[] = [];
    const capture = captureInto(seen);
    server.use(
      http.all(`${buildSettings.apiBaseUrl}/v1/*`, async ({ request }) => {
        await capture(request);
        return new HttpResponse(body, { status });
      }),
    );
    return seen;
  }
});
