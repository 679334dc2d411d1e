import type { ComponentProps } from "react";
import { TextField } from "../components/Input";

/** The account's e-mail, as every sign-in and sign-up page asks for it. */
export function EmailField(props: Omit<ComponentProps<typeof TextField>, "label" | "type">) {
  return (
    <TextField
      label="E-mail"
      type="email"
      autoComplete="email"
      placeholder="Entre com um e-mail"
      {...props}
    />
  );
}
