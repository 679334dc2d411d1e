import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { isCustomerAccount } from "../../session/account";
import { hostedAuthClient } from "../../session/hostedAuthClient";
import { useSessionScope } from "../../session/SessionScopeProvider";
import { signOutAndWipe } from "../../session/signOut";

/**
 * Keeps signed-out visitors and ordering customers out of the panel. Returns true once the session
 * was checked and belongs to an operator; nothing of the panel is shown before.
 */
export function useAuthGuard(): boolean {
  const navigate = useNavigate();
  const { authUserId, ready } = useSessionScope();
  const [passed, setPassed] = useState(false);

  useEffect(() => {
    let current = true;
    void (async () => {
      const { data } = await hostedAuthClient.getSession().catch(() => ({ data: { session: null } }));
      if (!current) return;
      const session = data.session;
      if (!session) {
        navigate("/login", { replace: true });
        return;
      }
      if (isCustomerAccount(session.user)) {
        await signOutAndWipe();
        if (current) navigate("/login", { replace: true });
        return;
      }
      setPassed(true);
    })();
    return () => {
      current = false;
    };
  }, [navigate]);

  // The session ended while the panel was open (signed out elsewhere, refresh refused).
  const lost = passed && ready && authUserId === null;
  useEffect(() => {
    if (lost) navigate("/login", { replace: true });
  }, [lost, navigate]);

  return passed && !lost;
}
