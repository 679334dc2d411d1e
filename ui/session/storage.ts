// Local state of the interface. Per-user values live under "kuvari.u.<user id>.<name>" so that one
// operator's choices never leak to another who signs in on the same machine.

export const ACTIVE_USER_KEY = "kuvari.active_auth_user_id";
export const THEME_KEY = "kuvari-adm-theme";
export const USER_KEY_PREFIX = "kuvari.u.";
export const PRINT_STATUS_KEY_PREFIX = "kuvari.order_print_status.";
// Whose print marks a sign-out kept (see keepOnlyPrintMarksOf).
export const PRINT_MARKS_OWNER_KEY = "kuvari.print_marks_owner";

export type UserValueName =
  "restaurant_id" | "owner_id" | "restaurant_profile" | "orders_alert_muted" | "orders_auto_accept";

// Keys of the layout before user scoping: removed on every scope sync, never read.
export const LEGACY_KEYS = [
  "kuvari.restaurant_id",
  "kuvari.restaurant_profile",
  "kuvari.owner_id",
  "kuvari.orders_alert_muted",
  "kuvari.orders_auto_accept",
] as const;

/** The web view's local storage, or null where it is missing or refuses access. */
export function localStore(): Storage | null {
  try {
    if (typeof window === "undefined") return null;
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readGlobal(key: string): string | null {
  try {
    return localStore()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeGlobal(key: string, value: string): void {
  try {
    localStore()?.setItem(key, value);
  } catch {
    // Full or blocked storage: the interface keeps working without remembering.
  }
}

export function removeGlobal(key: string): void {
  try {
    localStore()?.removeItem(key);
  } catch {
    // Nothing to do when storage refuses.
  }
}

export function userKey(userId: string, name: string): string {
  return `${USER_KEY_PREFIX}${userId}.${name}`;
}

function usableUser(user: string | null | undefined): string | null {
  const id = user?.trim();
  return id ? id : null;
}

export function readUserValue(user: string | null | undefined, name: UserValueName): string | null {
  const id = usableUser(user);
  return id ? readGlobal(userKey(id, name)) : null;
}

export function writeUserValue(user: string | null | undefined, name: UserValueName, value: string): void {
  const id = usableUser(user);
  if (id) writeGlobal(userKey(id, name), value);
}

export function removeUserValue(user: string | null | undefined, name: UserValueName): void {
  const id = usableUser(user);
  if (id) removeGlobal(userKey(id, name));
}

/** Removes every key that starts with the prefix (collected first: removing shifts the indexes). */
export function removeKeysWithPrefix(prefix: string): void {
  const store = localStore();
  if (!store) return;
  try {
    const matching: string[] = [];
    for (let i = 0; i < store.length; i += 1) {
      const key = store.key(i);
      if (key !== null && key.startsWith(prefix)) matching.push(key);
    }
    for (const key of matching) store.removeItem(key);
  } catch {
    // Storage went away mid-way: nothing more can be removed.
  }
}

/**
 * Keeps local storage scoped to the signed-in user: called on every auth event with the user id
 * (or null). Returns true when the scope switched (another user, or signed out).
 */
export function syncSessionScope(newUserId: string | null): boolean {
  for (const key of LEGACY_KEYS) removeGlobal(key);
  const next = usableUser(newUserId);
  const previous = readGlobal(ACTIVE_USER_KEY);
  if (previous === next) return false;
  if (next !== null) {
    dropPrintMarksKeptForOthers(next);
    if (previous !== null) {
      removeKeysWithPrefix(`${USER_KEY_PREFIX}${previous}.`);
      removeKeysWithPrefix(`${PRINT_STATUS_KEY_PREFIX}${previous}.`);
    }
    writeGlobal(ACTIVE_USER_KEY, next);
    return true;
  }
  removeKeysWithPrefix(USER_KEY_PREFIX);
  keepOnlyPrintMarksOf(previous);
  removeGlobal(ACTIVE_USER_KEY);
  return true;
}

/**
 * Sign-out keeps the print marks of the user who signs out, until another user signs in: an order
 * whose ticket printed just before the sign-out, and that had not moved on yet, must not print again
 * when the same operator signs back in.
 */
function keepOnlyPrintMarksOf(user: string | null): void {
  const kept = user === null ? null : `${PRINT_STATUS_KEY_PREFIX}${user}.`;
  const store = localStore();
  if (!store) return;
  try {
    const others: string[] = [];
    let keeps = false;
    for (let i = 0; i < store.length; i += 1) {
      const key = store.key(i);
      if (!key?.startsWith(PRINT_STATUS_KEY_PREFIX)) continue;
      if (kept !== null && key.startsWith(kept)) keeps = true;
      else others.push(key);
    }
    for (const key of others) store.removeItem(key);
    if (keeps && user !== null) store.setItem(PRINT_MARKS_OWNER_KEY, user);
    else store.removeItem(PRINT_MARKS_OWNER_KEY);
  } catch {
    // Storage went away mid-way: nothing more can be done.
  }
}

/** The first sign-in after a sign-out: the marks kept for another user go. */
function dropPrintMarksKeptForOthers(next: string): void {
  const owner = readGlobal(PRINT_MARKS_OWNER_KEY);
  if (owner === null) return;
  if (owner !== next) removeKeysWithPrefix(`${PRINT_STATUS_KEY_PREFIX}${owner}.`);
  removeGlobal(PRINT_MARKS_OWNER_KEY);
}
