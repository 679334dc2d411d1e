import { useState } from "react";
import { Plus } from "lucide-react";
import { Button } from "../../components/Button";
import { ErrorAlert } from "../../components/ErrorAlert";
import type { LaunchNotice } from "./launchNotice";
import { NewOrderDialog } from "./NewOrderDialog";
import { NEW_ORDER_SHORTCUT, useWindowShortcut, withShortcut } from "./shortcuts";

/** "Novo pedido" on the board; the dialog and its dish list live only while it is open. */
export function NewOrderButton() {
  const [open, setOpen] = useState(false);
  const [notice, setNotice] = useState<LaunchNotice | null>(null);
  useWindowShortcut(NEW_ORDER_SHORTCUT, () => setOpen(true));
  return (
    <>
      <Button size="sm" title={withShortcut("Novo pedido", NEW_ORDER_SHORTCUT)} onClick={() => setOpen(true)}>
        <Plus />
        Novo pedido
      </Button>
      {open && <NewOrderDialog open onOpenChange={setOpen} onLaunchNotice={setNotice} />}
      <ErrorAlert
        open={notice !== null}
        onOpenChange={(next) => !next && setNotice(null)}
        title={notice?.title}
        description={notice?.message}
      />
    </>
  );
}
