import { useNavigate } from "react-router";
import { cn } from "../components/cn";
import { hostedAuthClient } from "./hostedAuthClient";
import { signOutAndWipe } from "./signOut";

export type LogoTarget = "/login" | "/dashboard";

export function Logo({ className }: { className?: string }) {
  return (
    <img src="/logo.svg" alt="Kuvari" className={cn("h-8 w-auto select-none", className)} draggable={false} />
  );
}

/**
 * The word mark as a button. "/login" signs out first; "/dashboard" just goes there; without a
 * target it goes wherever the current session allows.
 */
export function LogoButton({ target, className }: { target?: LogoTarget; className?: string }) {
  const navigate = useNavigate();

  const onClick = async () => {
    if (target === "/login") {
      await signOutAndWipe();
      navigate("/login", { replace: true });
      return;
    }
    if (target === "/dashboard") {
      navigate("/dashboard");
      return;
    }
    const { data } = await hostedAuthClient.getSession().catch(() => ({ data: { session: null } }));
    navigate(data.session ? "/dashboard" : "/login");
  };

  return (
    <button
      type="button"
      onClick={() => void onClick()}
      className={cn(
        "cursor-pointer rounded-md outline-none focus-visible:ring-2 focus-visible:ring-brand/40",
        className,
      )}
    >
      <Logo />
    </button>
  );
}
