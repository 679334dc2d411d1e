// Sends an order out for delivery, optionally with one of the active riders.

import { errorMessage } from "../../components/errorMessage";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import { listRiders } from "../../api/riders";
import type { Order, Rider } from "../../api/types";
import { Button } from "../../components/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../components/Dialog";
import { Label } from "../../components/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";
import { Spinner } from "../../components/Spinner";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { formatPhone } from "../shared/phone";
import { useOrders } from "./OrdersProvider";

const NONE = "__none__";

export function DispatchOrderDialog({
  order,
  open,
  onOpenChange,
}: {
  order: Order;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const { restaurantId } = useRestaurantProfile();
  const { advanceStatus } = useOrders();
  const [riders, setRiders] = useState<Rider[]>([]);
  const [loading, setLoading] = useState(false);
  const [sending, setSending] = useState(false);
  const [choice, setChoice] = useState<string>(NONE);
  const [error, setError] = useState<string | null>(null);

  const [openedFor, setOpenedFor] = useState<boolean>(false);
  if (openedFor !== open) {
    setOpenedFor(open);
    if (open) {
      setChoice(NONE);
      setError(null);
      setRiders([]);
      setLoading(true);
    }
  }

  useEffect(() => {
    if (!open) return undefined;
    let cancelled = false;
    const load = restaurantId
      ? listRiders(restaurantId, { activeOnly: true })
      : Promise.reject(new Error("Restaurante não selecionado."));
    load
      .then((list) => {
        if (cancelled) return;
        setRiders(list);
        // A single active rider is the obvious choice.
        if (list.length === 1) setChoice(list[0].id);
      })
      .catch((reason: unknown) => {
        if (!cancelled) setError(errorMessage(reason, "Falha ao carregar motoboys."));
      })
      .finally(() => {
        if (!cancelled) setLoading(false);
      });
    return () => {
      cancelled = true;
    };
  }, [open, restaurantId]);

  const confirm = async () => {
    setSending(true);
    setError(null);
    try {
      const answer = await advanceStatus(order.id, choice === NONE ? null : choice);
      if (!answer) throw new Error("Pedido não encontrado.");
      onOpenChange(false);
    } catch (reason) {
      setError(errorMessage(reason, "Falha ao enviar o pedido para entrega."));
    } finally {
      setSending(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{`Enviar pedido ${order.number}`}</DialogTitle>
          <DialogDescription>
            Vincule um motoboy para acompanhar quem saiu com cada entrega, falar rápido pelo WhatsApp e ver
            quantos pedidos cada um concluiu.
          </DialogDescription>
        </DialogHeader>
        <p className="rounded-md border border-amber-200 bg-amber-50 p-3 text-sm text-amber-900">
          Com o controle de motoboys você sabe quem está na rua, reduz confusão na operação e organiza o
          histórico de entregas da loja.
        </p>
        {loading ? (
          <div className="flex justify-center py-4">
            <Spinner />
          </div>
        ) : riders.length === 0 ? (
          !error && (
            <p className="text-sm text-slate-600">
              Nenhum motoboy ativo cadastrado. Você pode confirmar a entrega agora sem vincular ninguém.{" "}
              <Link to="/motoboys" className="text-brand-ink underline" onClick={() => onOpenChange(false)}>
                Cadastrar motoboys
              </Link>{" "}
              para liberar o controle completo das entregas.
            </p>
          )
        ) : (
          <div className="grid gap-1.5">
            <Label htmlFor="dispatch-rider">Motoboy (opcional)</Label>
            {/* An empty value shows the placeholder; "Sem motoboy" takes a chosen rider back. */}
            <Select value={choice === NONE ? "" : choice} onValueChange={setChoice}>
              <SelectTrigger id="dispatch-rider" aria-label="Motoboy (opcional)">
                <SelectValue placeholder="Selecione ou deixe em branco" />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value={NONE}>Sem motoboy</SelectItem>
                {riders.map((rider) => (
                  <SelectItem key={rider.id} value={rider.id}>
                    {`${rider.name} · ${formatPhone(rider.phone)}`}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
        )}
        {error && (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        )}
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancelar
          </Button>
          <Button disabled={loading || sending} onClick={() => void confirm()}>
            {sending && <Spinner />}
            Iniciar entrega
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
