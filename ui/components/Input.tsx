import type { ComponentProps, ReactNode } from "react";
import { cn } from "./cn";

const fieldClass =
  "w-full rounded-md border border-slate-300 bg-white px-3 text-sm text-slate-900 shadow-xs outline-none transition-colors placeholder:text-slate-400 focus-visible:border-brand focus-visible:ring-2 focus-visible:ring-brand/30 disabled:cursor-not-allowed disabled:bg-slate-50 disabled:opacity-70 read-only:bg-slate-50 aria-invalid:border-red-500 aria-invalid:ring-red-500/20";

export function Input({ className, type = "text", ...props }: ComponentProps<"input">) {
  return (
    <input data-slot="input" type={type} className={cn(fieldClass, "h-10 py-2", className)} {...props} />
  );
}

export function Textarea({ className, ...props }: ComponentProps<"textarea">) {
  return <textarea data-slot="textarea" className={cn(fieldClass, "min-h-20 py-2", className)} {...props} />;
}

export function Label({ className, ...props }: ComponentProps<"label">) {
  return (
    <label data-slot="label" className={cn("text-sm font-medium text-slate-800", className)} {...props} />
  );
}

/** A validation or service message under a field. */
export function FieldMessage({ className, ...props }: ComponentProps<"p">) {
  if (!props.children) return null;
  return <p role="alert" className={cn("text-xs text-red-600", className)} {...props} />;
}

const messageId = (id: string) => `${id}-message`;

/** A labelled control with its message underneath; `aside` sits at the end of the label's row. */
export function Field({
  id,
  label,
  error,
  aside,
  children,
}: {
  id: string;
  label: string;
  error?: string | null;
  aside?: ReactNode;
  children: ReactNode;
}) {
  const labelNode = <Label htmlFor={id}>{label}</Label>;
  return (
    <div className="flex flex-col gap-1.5">
      {aside ? (
        <div className="flex items-center justify-between">
          {labelNode}
          {aside}
        </div>
      ) : (
        labelNode
      )}
      {children}
      <FieldMessage id={messageId(id)}>{error}</FieldMessage>
    </div>
  );
}

/**
 * A labelled text input bound to a form field: the field's error shows under it, marks it invalid
 * and describes it, so a screen reader says why when the field takes the focus.
 */
export function TextField({
  id,
  label,
  error,
  aside,
  ...props
}: Omit<ComponentProps<"input">, "id"> & {
  id: string;
  label: string;
  error?: string | null;
  aside?: ReactNode;
}) {
  return (
    <Field id={id} label={label} error={error} aside={aside}>
      <Input
        id={id}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? messageId(id) : undefined}
        {...props}
      />
    </Field>
  );
}
