import { http, HttpResponse } from "msw";
import { describe, expect, it } from "vitest";
import { startMockServer } from "../api/testing/server";
import { buildSettings } from "../config/buildSettings";
import { getAccessToken, hostedAuthClient } from "./hostedAuthClient";

const server = startMockServer();

describe("hostedAuthClient", () => {
  it("has no token while signed out", async () => {
    await expect(getAccessToken()).resolves.toBeNull();
  });

  it("signs in against the service under /auth/v1 with the publishable key and keeps the session", async () => {
    let seenKey: string | null = null;
    server.use(
      http.post(`${buildSettings.hostedServiceUrl}/auth/v1/token`, ({ request }) => {
        seenKey = request.headers.get("apikey");
        return HttpResponse.json({
          access_token: "token-abc",
          token_type: "bearer",
          expires_in: 3600,
          expires_at: Math.floor(Date.now() / 1000) + 3600,
          refresh_token: "refresh-abc",
          user: {
            id: "u1",
            aud: "authenticated",
            email: "a@b.c",
            app_metadata: {},
            user_metadata: {},
            created_at: "",
          },
        });
      }),
    );
    const { error } = await hostedAuthClient.signInWithPassword({ email: "a@b.c", password: "segredo1" });
    expect(error).toBeNull();
    expect(seenKey).toBe(buildSettings.hostedServiceKey);
    await expect(getAccessToken()).resolves.toBe("token-abc");
    expect(Object.keys(localStorage).some((key) => localStorage.getItem(key)?.includes("token-abc"))).toBe(
      true,
    );
  });
});
