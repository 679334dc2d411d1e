export interface NavItem {
  label: string;
  to: string;
  /** Carries the pending orders badge. */
  orders?: boolean;
}

export const HEADER_NAV: NavItem[] = [
  { label: "Dashboard", to: "/dashboard" },
  { label: "Pedidos", to: "/orders", orders: true },
  { label: "Pratos", to: "/dishes" },
  { label: "Motoboys", to: "/motoboys" },
  { label: "Loja", to: "/profile" },
];

export const BOTTOM_NAV: NavItem[] = [
  { label: "Início", to: "/dashboard" },
  { label: "Pratos", to: "/dishes" },
  { label: "Pedidos", to: "/orders", orders: true },
  { label: "Motos", to: "/motoboys" },
  { label: "Loja", to: "/profile" },
];

export function sectionTitle(pathname: string): string {
  if (pathname === "/dashboard") return "Dashboard";
  if (pathname === "/orders") return "Pedidos";
  if (pathname === "/dishes") return "Pratos";
  if (pathname === "/motoboys" || pathname.startsWith("/motoboys/")) return "Motoboys";
  if (pathname === "/profile") return "Loja";
  if (pathname === "/restaurants") return "Restaurantes";
  return "Painel";
}

export function pendingBadge(count: number): string | null {
  if (!(count > 0)) return null;
  return count > 99 ? "99+" : String(count);
}

export function isActivePath(pathname: string, to: string): boolean {
  return pathname === to || pathname.startsWith(`${to}/`);
}
