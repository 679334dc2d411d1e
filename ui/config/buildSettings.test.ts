import { describe, expect, it } from "vitest";
import { DEFAULT_BUILD_SETTINGS, resolveBuildSettings, type PageLocation } from "./buildSettings";

const page = (href: string): PageLocation => {
  const url = new URL(href);
  return { protocol: url.protocol, port: url.port, origin: url.origin };
};

const desktop = page("kuvari://app/index.html");
const devServer = page("http://127.0.0.1:5173/login");
const platform = page("http://127.0.0.1:40123/dashboard");

describe("resolveBuildSettings", () => {
  it("uses the local defaults in the desktop app without env or overrides", () => {
    expect(resolveBuildSettings({ env: {}, location: desktop })).toEqual({
      ...DEFAULT_BUILD_SETTINGS,
      postalCodePrimaryUrl: "http://127.0.0.1:8787",
      postalCodeFallbackUrl: "http://127.0.0.1:8787",
    });
    expect(DEFAULT_BUILD_SETTINGS.hostedServiceKey).toHaveLength(46);
    expect(DEFAULT_BUILD_SETTINGS.hostedServiceKey).toMatch(/^[A-Za-z0-9_]+$/);
  });

  it.each([
    ["desktop app", desktop, "http://127.0.0.1:8787"],
    ["Vite dev server", devServer, "http://127.0.0.1:8787"],
    ["local platform", platform, "http://127.0.0.1:40123"],
    ["platform over https on the default port", page("https://painel.example/"), "https://painel.example"],
  ])("without env, the %s talks to %s", (_case, location, expected) => {
    const settings = resolveBuildSettings({ env: {}, location });
    expect(settings.apiBaseUrl).toBe(expected);
    expect(settings.hostedServiceUrl).toBe(expected);
    expect(settings.storefrontBaseUrl).toBe("http://127.0.0.1:8787/loja");
  });

  it("prefers env values over the page origin and the runtime override over both", () => {
    const env = {
      VITE_API_BASE_URL: "https://api.example/",
      VITE_HOSTED_SERVICE_KEY: "sb_publishable_fromenv",
      VITE_CUSTOMER_ACCOUNT_DOMAIN: "  clientes.example  ",
      VITE_POSTAL_CODE_PRIMARY_URL: "https://cep.example//",
    };
    const fromEnv = resolveBuildSettings({ env, location: platform });
    expect(fromEnv).toMatchObject({
      apiBaseUrl: "https://api.example",
      hostedServiceUrl: "http://127.0.0.1:40123",
      hostedServiceKey: "sb_publishable_fromenv",
      customerAccountDomain: "clientes.example",
      postalCodePrimaryUrl: "https://cep.example",
    });

    const overridden = resolveBuildSettings({
      env,
      location: platform,
      runtime: { apiBaseUrl: "http://127.0.0.1:9999/", hostedServiceUrl: "", customerAccountDomain: 42 },
    });
    expect(overridden.apiBaseUrl).toBe("http://127.0.0.1:9999");
    expect(overridden.hostedServiceUrl).toBe("http://127.0.0.1:40123");
    expect(overridden.customerAccountDomain).toBe("clientes.example");
  });

  it.each([
    [
      "the local platform serving the page",
      {},
      null,
      platform,
      "http://127.0.0.1:40123",
      "http://127.0.0.1:40123",
    ],
    [
      "the app pointed at a platform",
      {},
      { apiBaseUrl: "http://localhost:9000" },
      desktop,
      "http://localhost:9000",
      "http://localhost:9000",
    ],
    [
      "a remote backend",
      { VITE_API_BASE_URL: "https://api.example" },
      null,
      desktop,
      "https://brasilapi.com.br",
      "https://viacep.com.br",
    ],
    [
      "a loopback look-alike",
      { VITE_API_BASE_URL: "https://127.0.0.1.example" },
      null,
      desktop,
      "https://brasilapi.com.br",
      "https://viacep.com.br",
    ],
    [
      "a postal service set explicitly",
      { VITE_POSTAL_CODE_FALLBACK_URL: "https://cep2.example" },
      null,
      platform,
      "http://127.0.0.1:40123",
      "https://cep2.example",
    ],
  ])("postal lookups with %s", (_case, env, runtime, location, primary, fallback) => {
    const settings = resolveBuildSettings({ env, runtime, location });
    expect(settings.postalCodePrimaryUrl).toBe(primary);
    expect(settings.postalCodeFallbackUrl).toBe(fallback);
  });
});
