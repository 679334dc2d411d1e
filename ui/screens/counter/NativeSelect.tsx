import type { ComponentProps } from "react";
import { cn } from "../../components/cn";

/** A plain select that looks like the form's inputs. */
export function NativeSelect({ className, ...props }: ComponentProps<"select">) {
  return (
    <select
      className={cn(
        "h-10 w-full cursor-pointer rounded-md border border-slate-300 bg-white px-3 text-sm text-slate-900 outline-none focus-visible:border-brand focus-visible:ring-2 focus-visible:ring-brand/30 disabled:cursor-not-allowed disabled:opacity-60 aria-invalid:border-red-500",
        className,
      )}
      {...props}
    />
  );
}
