// Cancels an order after the operator typed its number (or code) and chose a reason.

import { useState } from "react";
import { useAsyncAction } from "../../components/asyncAction";
import type { Order } from "../../api/types";
import { Button } from "../../components/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../components/Dialog";
import { ActionFailureAlert } from "../../components/ErrorAlert";
import { Input, Label, Textarea } from "../../components/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";
import { Spinner } from "../../components/Spinner";
import { useOrders } from "./OrdersProvider";
import { CANCEL_REASONS, confirmationMatches } from "./status";

const isClosed = (order: Order) => order.status === "delivered" || order.status === "canceled";

/** The "Cancelar" button of a row or card; the dialog itself is the board's (`BoardDialogsHost`). */
export function CancelOrderButton({ order, onOpen }: { order: Order; onOpen: () => void }) {
  const closed = isClosed(order);
  return (
    <Button
      variant={closed ? "ghost" : "outline"}
      size="sm"
      disabled={closed}
      onClick={(event) => {
        event.stopPropagation();
        onOpen();
      }}
    >
      Cancelar
    </Button>
  );
}

/** Opened empty every time: it is mounted while open. */
export function CancelOrderDialog({
  order,
  onOpenChange,
}: {
  order: Order;
  onOpenChange: (open: boolean) => void;
}) {
  const { cancelOrder } = useOrders();
  const [reason, setReason] = useState("");
  const [note, setNote] = useState("");
  const [typed, setTyped] = useState("");
  const action = useAsyncAction("Falha ao cancelar o pedido.");
  const code = order.code.trim();

  const ready =
    confirmationMatches(order, typed) && reason !== "" && (reason !== "other" || note.trim() !== "");

  const submit = () => {
    if (!ready) return;
    void action.run(async () => {
      await cancelOrder(order.id, typed.trim(), reason, note.trim());
      onOpenChange(false);
    });
  };

  return (
    <>
      <Dialog open onOpenChange={onOpenChange}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Cancelar pedido</DialogTitle>
            <DialogDescription>
              {`Esta ação não pode ser desfeita. O pedido #${order.number}${code ? ` · ${code}` : ""} de ${order.customer} será cancelado.`}
            </DialogDescription>
          </DialogHeader>
          <div className="grid gap-1.5">
            <Label htmlFor={`cancel-reason-${order.id}`}>Motivo</Label>
            <Select
              value={reason || undefined}
              onValueChange={(value) => {
                setReason(value);
                if (value !== "other") setNote("");
              }}
            >
              <SelectTrigger id={`cancel-reason-${order.id}`} aria-label="Motivo">
                <SelectValue placeholder="Selecione o motivo" />
              </SelectTrigger>
              <SelectContent>
                {Object.entries(CANCEL_REASONS).map(([value, label]) => (
                  <SelectItem key={value} value={value}>
                    {label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          {reason === "other" && (
            <div className="grid gap-1.5">
              <Label htmlFor={`cancel-note-${order.id}`}>Descrição</Label>
              <Textarea
                id={`cancel-note-${order.id}`}
                maxLength={500}
                placeholder="Descreva o motivo do cancelamento"
                value={note}
                onChange={(event) => setNote(event.target.value)}
              />
            </div>
          )}
          <div className="grid gap-1.5">
            <Label htmlFor={`cancel-confirm-${order.id}`}>
              {`Digite o número da comanda ${order.number}${code ? ` ou o código ${code}` : ""} para confirmar`}
            </Label>
            <Input
              id={`cancel-confirm-${order.id}`}
              inputMode={code ? "text" : "numeric"}
              placeholder={String(order.number)}
              autoComplete="off"
              value={typed}
              onChange={(event) => setTyped(event.target.value)}
            />
          </div>
          <DialogFooter>
            <Button variant="outline" onClick={() => onOpenChange(false)}>
              Voltar
            </Button>
            <Button variant="destructive" disabled={!ready || action.busy} onClick={submit}>
              {action.busy && <Spinner />}
              Cancelar pedido
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <ActionFailureAlert action={action} title="Não foi possível cancelar" />
    </>
  );
}
