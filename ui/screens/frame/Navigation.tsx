import { NavLink, useLocation } from "react-router";
import { cn } from "../../components/cn";
import { BOTTOM_NAV, HEADER_NAV, isActivePath, pendingBadge } from "./sections";
import { usePendingCount } from "./Slots";

function Badge({ count }: { count: number }) {
  const text = pendingBadge(count);
  if (!text) return null;
  return (
    <span
      data-testid="pending-badge"
      className="ml-1 inline-flex min-w-5 items-center justify-center rounded-full bg-brand px-1.5 text-[11px] leading-5 font-semibold text-white"
    >
      {text}
    </span>
  );
}

/** Header navigation of wide windows (640 px and more). */
export function HeaderNav() {
  const { pathname } = useLocation();
  const pending = usePendingCount();
  return (
    <nav
      aria-label="Navegação principal"
      data-testid="header-nav"
      className="hidden items-center gap-1 sm:flex"
    >
      {HEADER_NAV.map((item) => (
        <NavLink
          key={item.to}
          to={item.to}
          className={cn(
            "inline-flex items-center rounded-md px-3 py-2 text-sm font-medium text-slate-600 hover:bg-slate-100 hover:text-slate-900",
            isActivePath(pathname, item.to) &&
              "bg-brand/10 text-brand-ink hover:bg-brand/10 hover:text-brand-ink",
          )}
        >
          {item.label}
          {item.orders && <Badge count={pending} />}
        </NavLink>
      ))}
    </nav>
  );
}

/** Bottom bar of narrow windows; "Pedidos" is the central, highlighted button. */
export function BottomBar() {
  const { pathname } = useLocation();
  const pending = usePendingCount();
  return (
    <nav
      aria-label="Navegação inferior"
      data-testid="bottom-bar"
      className="fixed inset-x-0 bottom-0 z-40 flex h-16 items-stretch justify-around border-t border-slate-200 bg-white pb-[env(safe-area-inset-bottom)] sm:hidden"
    >
      {BOTTOM_NAV.map((item) => {
        const active = isActivePath(pathname, item.to);
        if (item.orders) {
          return (
            <NavLink
              key={item.to}
              to={item.to}
              className="relative -mt-4 flex flex-1 flex-col items-center justify-end pb-2"
            >
              <span
                className={cn(
                  "flex size-12 items-center justify-center rounded-full bg-brand text-sm font-semibold text-white shadow-md",
                  active && "ring-4 ring-brand/25",
                )}
              >
                {item.label}
              </span>
              <span className="absolute top-0 right-1/2 translate-x-8">
                <Badge count={pending} />
              </span>
            </NavLink>
          );
        }
        return (
          <NavLink
            key={item.to}
            to={item.to}
            className={cn(
              "flex flex-1 items-center justify-center text-xs font-medium text-slate-500",
              active && "text-brand-ink",
            )}
          >
            {item.label}
          </NavLink>
        );
      })}
    </nav>
  );
}
