/** The message of a failure, or the fallback when it has none worth showing. */
export function failureText(error: unknown, fallback: string): string {
  const text = error instanceof Error ? error.message.trim() : "";
  return text !== "" ? text : fallback;
}
