import { ConfirmDialog } from "../../components/ConfirmDialog";
import { ZERO_PRICE_TEXT, ZERO_PRICE_TITLE } from "./useGuardedSave";

export function ZeroPriceConfirm({
  open,
  onConfirm,
  onCancel,
}: {
  open: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  return (
    <ConfirmDialog
      open={open}
      onOpenChange={(next) => !next && onCancel()}
      onConfirm={onConfirm}
      title={ZERO_PRICE_TITLE}
      description={ZERO_PRICE_TEXT}
      confirmLabel="Continuar"
      cancelLabel="Voltar"
    />
  );
}
