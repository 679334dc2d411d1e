// Everything about one order, with a manual print of its ticket.

import { Eye } from "lucide-react";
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
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../components/Table";
import { Hint } from "../../components/Tooltip";
import { WhatsAppLink } from "../shared/WhatsAppLink";
import { formatCurrency } from "../shared/format";
import { cancelReasonLabel, paymentLabel, statusInfo } from "./status";

function optionPrice(price: number): string {
  return price > 0 ? ` (+${formatCurrency(price)})` : "";
}

/** The eye button of a row or card; the dialog itself is the board's (`BoardDialogsHost`). */
export function OrderDetailsButton({ onOpen }: { onOpen: () => void }) {
  return (
    <Hint label="Detalhes">
      <Button
        variant="ghost"
        size="icon-sm"
        aria-label="Detalhes do pedido"
        onClick={(event) => {
          event.stopPropagation();
          onOpen();
        }}
      >
        <Eye />
      </Button>
    </Hint>
  );
}

export function OrderDetailsDialog({
  order,
  onOpenChange,
  onPrint,
}: {
  order: Order;
  onOpenChange: (open: boolean) => void;
  /** "Imprimir": the print dialog opens above this one. */
  onPrint: () => void;
}) {
  const code = order.code.trim();
  const subtotal = Math.max(0, order.total - order.deliveryFee);
  const hasRider = Boolean(order.motoboyId || order.motoboyName || order.motoboyPhone);

  return (
    <Dialog open onOpenChange={onOpenChange}>
      <DialogContent className="max-w-2xl">
        <DialogHeader>
          <DialogTitle>{`Pedido ${order.number}`}</DialogTitle>
          <DialogDescription>
            {code ? `Comanda ${code} de ${order.customer}.` : `Comanda de ${order.customer}.`}
          </DialogDescription>
        </DialogHeader>
        <div className="grid gap-1 text-sm text-slate-700">
          <p className="font-medium">{statusInfo(order.status).label}</p>
          <p>{`Pagamento: ${paymentLabel(order, "—")}`}</p>
          {order.paymentMethodCode === "CASH" && order.changeCents !== null && order.changeCents > 0 && (
            <p>{`Troco para ${formatCurrency(order.changeCents)}`}</p>
          )}
          {order.status === "canceled" && (
            <>
              <p>{`Motivo do cancelamento: ${cancelReasonLabel(order.cancelReason)}`}</p>
              {order.cancelNote && <p>{order.cancelNote}</p>}
            </>
          )}
          {hasRider && (
            <p className="flex flex-wrap items-center gap-2">
              <span>{order.motoboyName ? `Motoboy: ${order.motoboyName}` : "Motoboy"}</span>
              <WhatsAppLink phone={order.motoboyPhone} />
            </p>
          )}
        </div>
        <ul className="grid gap-3">
          {order.items.map((item) => (
            <li key={item.id} className="rounded-md border border-slate-200 p-3 text-sm">
              <div className="flex justify-between gap-2 font-medium">
                <span>{item.name}</span>
                <span>{formatCurrency(item.lineTotal)}</span>
              </div>
              <p className="text-slate-600">{`${item.quantity} × ${formatCurrency(item.unitPrice)}`}</p>
              {item.choices.map((choice) => (
                <p key={choice.id} className="text-slate-600">
                  {`${choice.groupTitle}: ${choice.optionName}${optionPrice(choice.additionalPrice)}`}
                </p>
              ))}
              {item.addons.map((addon) => (
                <p key={addon.id} className="text-slate-600">
                  {`${addon.groupTitle}: ${addon.optionName} × ${addon.quantity}${optionPrice(addon.additionalPrice * addon.quantity)}`}
                </p>
              ))}
              {item.note && <p className="text-slate-600">{`Obs.: ${item.note}`}</p>}
            </li>
          ))}
        </ul>
        <Table>
          <TableHeader>
            <TableRow>
              <TableHead>Item</TableHead>
              <TableHead className="text-right">Qtd.</TableHead>
              <TableHead className="text-right">Total</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {order.items.map((item) => (
              <TableRow key={item.id}>
                <TableCell>{item.name}</TableCell>
                <TableCell className="text-right">{item.quantity}</TableCell>
                <TableCell className="text-right">{formatCurrency(item.lineTotal)}</TableCell>
              </TableRow>
            ))}
            <TableRow>
              <TableCell colSpan={2}>Subtotal</TableCell>
              <TableCell className="text-right">{formatCurrency(subtotal)}</TableCell>
            </TableRow>
            <TableRow>
              <TableCell colSpan={2}>Taxa de entrega</TableCell>
              <TableCell className="text-right">{formatCurrency(order.deliveryFee)}</TableCell>
            </TableRow>
            <TableRow className="font-semibold">
              <TableCell colSpan={2}>Total</TableCell>
              <TableCell className="text-right">{formatCurrency(order.total)}</TableCell>
            </TableRow>
          </TableBody>
        </Table>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Fechar
          </Button>
          <Button onClick={onPrint}>Imprimir</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
