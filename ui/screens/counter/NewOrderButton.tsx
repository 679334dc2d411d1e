import { useState } from "react";
import { Plus } from "lucide-react";
import { Button } from "../../components/button";
import { NewOrderDialog } from "./NewOrderDialog";

/** "Novo pedido" on the board; the dialog and its dish list live only while it is open. */
export function NewOrderButton() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button size="sm" onClick={() => setOpen(true)}>
        <Plus />
        Novo pedido
      </Button>
      {open && <NewOrderDialog open onOpenChange={setOpen} />}
    </>
  );
}
