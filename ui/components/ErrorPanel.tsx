import { useState } from "react";
import { CircleAlert } from "lucide-react";
import { Button } from "./Button";
import { Spinner } from "./Spinner";
import { cn } from "./cn";

export interface ErrorPanelProps {
  title?: string;
  description?: string | null;
  /** Shows "Tentar novamente"; a returned promise keeps the spinner until it settles. */
  onRetry?: () => unknown;
  className?: string;
}

export function ErrorPanel({
  title = "Não foi possível carregar os dados",
  description,
  onRetry,
  className,
}: ErrorPanelProps) {
  const [retrying, setRetrying] = useState(false);
  const text = description?.trim() ? description : "Verifique a conexão com o servidor e tente novamente.";

  const retry = async () => {
    if (!onRetry || retrying) return;
    setRetrying(true);
    try {
      await onRetry();
    } catch {
      // The caller shows its own failure; the panel only stops spinning.
    } finally {
      setRetrying(false);
    }
  };

  return (
    <div
      role="alert"
      data-testid="error-panel"
      className={cn(
        "flex flex-col items-center gap-3 rounded-lg border border-red-200 bg-red-50 px-6 py-8 text-center",
        className,
      )}
    >
      <CircleAlert className="size-8 text-red-600" aria-hidden />
      <div className="space-y-1">
        <p className="font-semibold text-slate-900">{title}</p>
        <p className="text-sm text-slate-600">{text}</p>
      </div>
      {onRetry && (
        <Button variant="outline" onClick={() => void retry()} disabled={retrying}>
          {retrying && <Spinner />}
          Tentar novamente
        </Button>
      )}
    </div>
  );
}
