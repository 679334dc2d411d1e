import { useState } from "react";
import { Plus } from "lucide-react";
import { Button } from "../../components/button";
import { NewOrderDialog } from "./NewOrderDialog";
import { NEW_ORDER_SHORTCUT, useWindowShortcut, withShortcut } from "./shortcuts";

/** "Novo pedido" on the board; the dialog and its dish list live only while it is open. */
export function NewOrderButton() {
  const [open, setOpen] = useState(false);
  useWindowShortcut(NEW_ORDER_SHORTCUT, () => setOpen(true));
  return (
    <>
      <Button size="sm" title={withShortcut("Novo pedido", NEW_ORDER_SHORTCUT)} onClick={() => setOpen(true)}>
        <Plus />
        Novo pedido
      </Button>
      {open && <NewOrderDialog open onOpenChange={setOpen} />}
    </>
  );
}
