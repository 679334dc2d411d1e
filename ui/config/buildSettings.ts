// Build settings of the interface. The desktop app may set `window.kuvariRuntimeConfig` before the
// bundle runs (test and development runs); its values win over the build's.

export interface BuildSettings {
  apiBaseUrl: string;
  hostedServiceUrl: string;
  hostedServiceKey: string;
  customerAccountDomain: string;
  storefrontBaseUrl: string;
  postalCodePrimaryUrl: string;
  postalCodeFallbackUrl: string;
}

export type BuildSettingName = keyof BuildSettings;

declare global {
  interface Window {
    kuvariRuntimeConfig?: Partial<Record<BuildSettingName, unknown>>;
  }
}

export const LOCAL_PLATFORM_URL = "http://127.0.0.1:8787";
const VITE_DEV_SERVER_PORT = "5173";

export const DEFAULT_BUILD_SETTINGS: Readonly<BuildSettings> = Object.freeze({
  apiBaseUrl: LOCAL_PLATFORM_URL,
  hostedServiceUrl: LOCAL_PLATFORM_URL,
  // Development publishable key the local platform accepts by default (its --anon-key); not a secret.
  hostedServiceKey: "sb_publishable_kuvari_local_dev_key_0000000000",
  customerAccountDomain: "clientes.kuvari.local",
  storefrontBaseUrl: `${LOCAL_PLATFORM_URL}/loja`,
  postalCodePrimaryUrl: "https://brasilapi.com.br",
  postalCodeFallbackUrl: "https://viacep.com.br",
});

const ENV_NAMES: Record<BuildSettingName, keyof ImportMetaEnv> = {
  apiBaseUrl: "VITE_API_BASE_URL",
  hostedServiceUrl: "VITE_HOSTED_SERVICE_URL",
  hostedServiceKey: "VITE_HOSTED_SERVICE_KEY",
  customerAccountDomain: "VITE_CUSTOMER_ACCOUNT_DOMAIN",
  storefrontBaseUrl: "VITE_STOREFRONT_BASE_URL",
  postalCodePrimaryUrl: "VITE_POSTAL_CODE_PRIMARY_URL",
  postalCodeFallbackUrl: "VITE_POSTAL_CODE_FALLBACK_URL",
};

// Settings that are base addresses: kept without trailing slashes so paths can be appended.
const URL_SETTINGS = new Set<BuildSettingName>([
  "apiBaseUrl",
  "hostedServiceUrl",
  "storefrontBaseUrl",
  "postalCodePrimaryUrl",
  "postalCodeFallbackUrl",
]);

// Settings that follow the page's origin when the local platform itself serves the interface.
const SAME_ORIGIN_SETTINGS = new Set<BuildSettingName>(["apiBaseUrl", "hostedServiceUrl"]);

// The postal-code services the local platform stands in for: used there unless set explicitly.
const POSTAL_SETTINGS: BuildSettingName[] = ["postalCodePrimaryUrl", "postalCodeFallbackUrl"];

/** An http(s) address on the loopback host, where only the local platform runs. */
export function isLoopbackUrl(url: string): boolean {
  try {
    const { protocol, hostname } = new URL(url);
    if (protocol !== "http:" && protocol !== "https:") return false;
    return hostname === "localhost" || hostname === "[::1]" || /^127(\.\d{1,3}){3}$/.test(hostname);
  } catch {
    return false;
  }
}

export interface PageLocation {
  protocol: string;
  port: string;
  origin: string;
}

export interface BuildSettingsSources {
  env: Partial<Record<string, unknown>>;
  runtime?: Partial<Record<string, unknown>> | null;
  location?: PageLocation | null;
}

function text(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  return trimmed === "" ? null : trimmed;
}

/** The page is served over http(s) by something other than the Vite dev server: the local platform. */
function servedByPlatform(location: PageLocation | null | undefined): boolean {
  if (!location) return false;
  if (location.protocol !== "http:" && location.protocol !== "https:") return false;
  return location.port !== VITE_DEV_SERVER_PORT;
}

export function resolveBuildSettings(sources: BuildSettingsSources): BuildSettings {
  const result = { ...DEFAULT_BUILD_SETTINGS };
  const sameOrigin = servedByPlatform(sources.location);
  const explicit = new Set<BuildSettingName>();
  for (const name of Object.keys(DEFAULT_BUILD_SETTINGS) as BuildSettingName[]) {
    const runtimeValue = text(sources.runtime?.[name]);
    const envValue = text(sources.env[ENV_NAMES[name]]);
    let value: string;
    if (runtimeValue !== null) value = runtimeValue;
    else if (envValue !== null) value = envValue;
    else if (sameOrigin && SAME_ORIGIN_SETTINGS.has(name) && sources.location)
      value = sources.location.origin;
    else value = DEFAULT_BUILD_SETTINGS[name];
    if (runtimeValue !== null || envValue !== null) explicit.add(name);
    result[name] = URL_SETTINGS.has(name) ? value.replace(/\/+$/, "") : value;
  }
  if (isLoopbackUrl(result.apiBaseUrl)) {
    for (const name of POSTAL_SETTINGS) if (!explicit.has(name)) result[name] = result.apiBaseUrl;
  }
  return result;
}

function currentSources(): BuildSettingsSources {
  const hasWindow = typeof window !== "undefined";
  return {
    env: import.meta.env as unknown as Record<string, unknown>,
    runtime: hasWindow ? (window.kuvariRuntimeConfig ?? null) : null,
    location: hasWindow ? window.location : null,
  };
}

export const buildSettings: Readonly<BuildSettings> = Object.freeze(resolveBuildSettings(currentSources()));
