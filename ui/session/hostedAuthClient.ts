import { AuthClient } from "@supabase/auth-js";
import { setAccessTokenSource } from "../api/request";
import { buildSettings } from "../config/buildSettings";

// The one client of the hosted sign-in service. It keeps the session in local storage under its own
// entry, refreshes it before it expires and picks up a recovery session carried in the page address.
export const hostedAuthClient = new AuthClient({
  url: `${buildSettings.hostedServiceUrl}/auth/v1`,
  headers: {
    apikey: buildSettings.hostedServiceKey,
    Authorization: `Bearer ${buildSettings.hostedServiceKey}`,
  },
  persistSession: true,
  autoRefreshToken: true,
  detectSessionInUrl: true,
});

/** Access token of the current session, or null when signed out or the session cannot be read. */
export async function getAccessToken(): Promise<string | null> {
  try {
    const { data, error } = await hostedAuthClient.getSession();
    if (error) return null;
    const token = data.session?.access_token;
    return typeof token === "string" && token !== "" ? token : null;
  } catch {
    return null;
  }
}

// Every backend request carries the token of this session.
setAccessTokenSource(getAccessToken);
