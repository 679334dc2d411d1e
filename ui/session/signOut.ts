import { hostedAuthClient } from "./hostedAuthClient";
import { syncSessionScope } from "./storage";

/**
 * Signs the operator out and wipes the per-user local state. When the service cannot be reached the
 * session is still dropped on this machine, so the button always signs out.
 */
export async function signOutAndWipe(): Promise<void> {
  try {
    const { error } = await hostedAuthClient.signOut();
    if (error) await hostedAuthClient.signOut({ scope: "local" });
  } catch {
    try {
      await hostedAuthClient.signOut({ scope: "local" });
    } catch {
      // Nothing more can be done; the scope wipe below still runs.
    }
  }
  syncSessionScope(null);
}
