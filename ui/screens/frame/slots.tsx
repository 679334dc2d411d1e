import type { ReactNode } from "react";

/*
 * Where the screens that live elsewhere plug into the frame. Each slot renders nothing (or passes its
 * children through) until its owner replaces it with the real component.
 */

/** Providers of the signed-in area around the frame (the orders provider goes here). */
export function FrameProviders({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

/** Providers and start-up tasks of the printing client, around the router. */
export function StartupProviders({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

/** The header's switches: automatic acceptance and store status. */
export function HeaderSwitches() {
  return null;
}

/** Components mounted once in the signed-in frame (the print queue host). */
export function FrameHosts() {
  return null;
}

/** Pending orders shown on the "Pedidos" navigation badge. */
export function usePendingCount(): number {
  return 0;
}
