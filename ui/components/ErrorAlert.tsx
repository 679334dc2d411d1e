import type { AsyncAction } from "./asyncAction";
import { TriangleAlert } from "lucide-react";
import { Button } from "./Button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "./Dialog";

export interface ErrorAlertProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title?: string;
  description?: string | null;
}

export function ErrorAlert({
  open,
  onOpenChange,
  title = "Não foi possível continuar",
  description,
}: ErrorAlertProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent role="alertdialog" showClose={false} className="max-w-md">
        <DialogHeader className="items-center text-center">
          <TriangleAlert className="size-10 text-amber-500" aria-hidden />
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription className="whitespace-pre-line">{description ?? ""}</DialogDescription>
        </DialogHeader>
        <DialogFooter className="sm:justify-center">
          <Button onClick={() => onOpenChange(false)}>Entendi</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

/** The failure of a `useAsyncAction`, shown until the operator dismisses it. */
export function ActionFailureAlert({
  action,
  title,
}: {
  action: Pick<AsyncAction, "failure" | "dismiss">;
  title: string;
}) {
  return (
    <ErrorAlert
      open={action.failure !== null}
      onOpenChange={(open) => !open && action.dismiss()}
      title={title}
      description={action.failure}
    />
  );
}
