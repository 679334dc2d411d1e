// A device the system refused for lack of permission: the native message
// ends with what to do on this computer, shown again next to that device.

/** How every native permission message begins. */
export const NO_PERMISSION = "Sem permissão para abrir ";

/** The what-to-do part of a failure message, or null when it is not a permission refusal. */
export function permissionHint(message: string | null): string | null {
  const at = message?.indexOf(NO_PERMISSION) ?? -1;
  return message && at >= 0 ? message.slice(at) : null;
}

/** The hint of the last failure when it came from one of `markers` (the device's operations). */
export function deviceHint(
  failure: { marker: string; message: string } | null,
  markers: readonly string[],
): string | null {
  return failure && markers.includes(failure.marker) ? permissionHint(failure.message) : null;
}

export function PermissionHint({ hint }: { hint: string | null }) {
  if (!hint) return null;
  return (
    <p role="note" className="basis-full text-xs text-amber-800" data-testid="permission-hint">
      {hint}
    </p>
  );
}
