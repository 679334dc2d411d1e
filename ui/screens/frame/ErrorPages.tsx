import { Link, isRouteErrorResponse, useRouteError } from "react-router";

export function describeRouteError(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (isRouteErrorResponse(error)) return `${error.status} ${error.statusText}`.trim();
  try {
    return JSON.stringify(error, null, 2) ?? String(error);
  } catch {
    return String(error);
  }
}

function BackHome() {
  return (
    <p className="text-sm text-slate-600">
      Voltar para o{" "}
      <Link to="/" className="font-semibold text-brand-ink hover:underline">
        KUVARI
      </Link>
    </p>
  );
}

export function RouteErrorPage() {
  const error = useRouteError();
  return (
    <main
      className="mx-auto flex min-h-full max-w-2xl flex-col justify-center gap-4 p-6"
      data-testid="route-error"
    >
      <h1 className="text-2xl font-semibold text-slate-900">Oppss, algo aconteceu...</h1>
      <p className="text-sm text-slate-600">
        Um erro aconteceu na aplicação, abaixo você encontra os detalhes.
      </p>
      <pre className="max-h-80 overflow-auto rounded-md bg-slate-100 p-4 text-xs whitespace-pre-wrap text-slate-800">
        {describeRouteError(error)}
      </pre>
      <BackHome />
    </main>
  );
}

export function NotFoundPage() {
  return (
    <main
      className="flex min-h-full flex-col items-center justify-center gap-3 p-6 text-center"
      data-testid="not-found"
    >
      <h1 className="text-2xl font-semibold text-slate-900">Página não encontrada</h1>
      <BackHome />
    </main>
  );
}
