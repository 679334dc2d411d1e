import type { User } from "@supabase/auth-js";
import { buildSettings } from "../config/buildSettings";

type AccountUser = Pick<User, "email" | "app_metadata"> | null | undefined;

/** Ordering customers share the sign-in service with operators but never enter the panel. */
export function isCustomerAccount(
  user: AccountUser,
  customerDomain = buildSettings.customerAccountDomain,
): boolean {
  if (!user) return false;
  const role: unknown = user.app_metadata?.product_role;
  if (typeof role === "string") {
    if (role === "ordering_customer") return true;
    if (role === "restaurant_owner") return false;
  }
  const email = (user.email ?? "").toLowerCase();
  const domain = customerDomain.trim().toLowerCase();
  return domain !== "" && email.endsWith(`@${domain}`);
}

/**
 * Only same-site absolute paths: "//host" would leave the app, and browsers read "/\\host" the same way.
 */
export function safeNextPath(value: string | null | undefined): string | null {
  if (typeof value !== "string") return null;
  if (!value.startsWith("/") || value.startsWith("//") || value.startsWith("/\\")) return null;
  return value;
}
