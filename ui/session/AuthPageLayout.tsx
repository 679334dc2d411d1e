import type { ReactNode } from "react";
import { LogoButton, type LogoTarget } from "./LogoButton";

/** Frame of the public pages: the logo above a centred card. */
export function AuthPageLayout({
  children,
  logoTarget,
  wide = false,
}: {
  children: ReactNode;
  logoTarget?: LogoTarget;
  wide?: boolean;
}) {
  return (
    <div className="flex min-h-full flex-col items-center bg-slate-50 px-4 py-8 sm:py-12">
      <LogoButton target={logoTarget} className="mb-6" />
      <main
        className={`w-full ${wide ? "max-w-2xl" : "max-w-md"} rounded-xl border border-slate-200 bg-white p-6 shadow-sm sm:p-8`}
      >
        {children}
      </main>
    </div>
  );
}

export function FormError({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p role="alert" data-testid="form-error" className="rounded-md bg-red-50 px-3 py-2 text-sm text-red-700">
      {message}
    </p>
  );
}

export function FormNotice({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p
      role="status"
      data-testid="form-notice"
      className="rounded-md bg-emerald-50 px-3 py-2 text-sm text-emerald-800"
    >
      {message}
    </p>
  );
}
