// One rule for turning a failure into text for the operator: a message that is missing or only
// blanks is as useless as none, so the caller's fallback takes its place.

const isBlank = (text: string) => text.trim() === "";

export function errorMessage(error: unknown, fallback: string): string {
  if (error instanceof Error) return isBlank(error.message) ? fallback : error.message;
  if (typeof error === "string" && !isBlank(error)) return error;
  return fallback;
}

/** The failure as an Error with a usable message; the original stays as its cause when replaced. */
export function toError(reason: unknown, fallback: string): Error {
  if (reason instanceof Error && !isBlank(reason.message)) return reason;
  const message = errorMessage(reason, fallback);
  return message === fallback ? new Error(fallback, { cause: reason }) : new Error(message);
}
