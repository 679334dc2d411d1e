import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import type { AuthChangeEvent, Session } from "@supabase/auth-js";
import { hostedAuthClient } from "./hostedAuthClient";
import { syncSessionScope } from "./storage";

export interface SessionScope {
  authUserId: string | null;
  /** The first auth event has been handled. */
  ready: boolean;
}

export interface AuthEventSource {
  onAuthStateChange(callback: (event: AuthChangeEvent, session: Session | null) => void): {
    data: { subscription: { unsubscribe(): void } };
  };
}

const SessionScopeContext = createContext<SessionScope | null>(null);

export function sessionUserId(session: Session | null | undefined): string | null {
  const id = session?.user?.id;
  if (typeof id !== "string") return null;
  const trimmed = id.trim();
  return trimmed === "" ? null : trimmed;
}

export function SessionScopeProvider({
  children,
  client = hostedAuthClient,
}: {
  children: ReactNode;
  client?: AuthEventSource;
}) {
  const [scope, setScope] = useState<SessionScope>({ authUserId: null, ready: false });

  useEffect(() => {
    const { data } = client.onAuthStateChange((_event, session) => {
      const userId = sessionUserId(session);
      syncSessionScope(userId);
      setScope((previous) =>
        previous.ready && previous.authUserId === userId ? previous : { authUserId: userId, ready: true },
      );
    });
    return () => data.subscription.unsubscribe();
  }, [client]);

  return <SessionScopeContext.Provider value={scope}>{children}</SessionScopeContext.Provider>;
}

export function useSessionScope(): SessionScope {
  const scope = useContext(SessionScopeContext);
  if (!scope) throw new Error("useSessionScope must be used within a SessionScopeProvider");
  return scope;
}
