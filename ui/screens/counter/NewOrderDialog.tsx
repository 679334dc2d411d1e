// "PDV" / "Novo pedido": the operator composes a counter or phone order for a registered customer.

import { useState } from "react";
import type { Customer, Dish } from "../../api/types";
import { Button } from "../../components/Button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../../components/Dialog";
import { DiscardChangesConfirm, useDiscardGuard } from "../../components/DiscardGuard";
import { ErrorAlert } from "../../components/ErrorAlert";
import { Spinner } from "../../components/Spinner";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { DishesProvider, useDishes } from "../menu/DishesProvider";
import { addCents } from "../shared/money";
import { useOrders } from "../orders/OrdersProvider";
import {
  activePayments,
  belowMinimum,
  deliveryFeeCents,
  launchProblem,
  minimumOrderCents,
  orderInput,
  showsDeliveryRows,
} from "./checkout";
import { PaymentField } from "./CheckoutFields";
import { Composer } from "./Composer";
import { CustomerField } from "./CustomerPicker";
import { ALL } from "./menu";
import { MenuPanel } from "./MenuPanel";
import { NewCustomerDialog } from "./NewCustomerDialog";
import { LAUNCH_SHORTCUT, onShortcut, withShortcut } from "./shortcuts";
import { TicketLines } from "./TicketLines";
import { TicketSummary } from "./TicketSummary";
import {
  itemCount,
  mergeLine,
  needsComposer,
  subtotalCents,
  type LineDraft,
  type TicketLine,
} from "./orderLines";
import { launchNotice, type Failure, type LaunchNotice } from "./launchNotice";
import { useCustomers } from "./useCustomers";

export interface NewOrderDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** Something the operator must read about an order that was launched (the dialog closes). */
  onLaunchNotice?(notice: LaunchNotice): void;
}

function OrderDialog({ open, onOpenChange, onLaunchNotice }: NewOrderDialogProps) {
  const { restaurantId, profile } = useRestaurantProfile();
  const { dishes } = useDishes();
  const { createOrder } = useOrders();
  const [failure, setFailure] = useState<Failure | null>(null);
  const launchFailure = (message: string) => setFailure({ title: "Não foi possível lançar", message });
  const failureTitled = (title: string) => (message: string) => setFailure({ title, message });
  const customers = useCustomers(open, restaurantId, failureTitled("Não foi possível carregar os clientes"));

  const [customerKey, setCustomerKey] = useState("");
  const [lines, setLines] = useState<TicketLine[]>([]);
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState(ALL);
  const [composing, setComposing] = useState<Dish | null>(null);
  const [paymentCode, setPaymentCode] = useState("");
  const [changeText, setChangeText] = useState("");
  const [submitting, setSubmitting] = useState(false);
  const [newCustomerOpen, setNewCustomerOpen] = useState(false);

  const payments = activePayments(profile);
  // Opening picks the first active method when none is chosen yet.
  const [wasOpen, setWasOpen] = useState(false);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open && !paymentCode && payments.length > 0) setPaymentCode(payments[0].code);
  }

  const close = (next: boolean) => {
    if (!next) {
      setCustomerKey("");
      setLines([]);
      setSearch("");
      setCategory(ALL);
      setComposing(null);
      setPaymentCode("");
      setChangeText("");
      setSubmitting(false);
    }
    onOpenChange(next);
  };

  const guard = useDiscardGuard(
    customerKey !== "" || lines.length > 0 || composing !== null || changeText.trim() !== "",
    () => close(false),
  );

  const customer: Customer | null =
    customers.customers.find((entry) => entry.whatsapp === customerKey) ?? null;
  const subtotal = subtotalCents(lines, dishes);
  const fee = deliveryFeeCents(profile, customer);
  const minimum = minimumOrderCents(profile);

  const addLine = (draft: LineDraft) => {
    setLines((current) => mergeLine(current, { ...draft, key: crypto.randomUUID() }));
    setComposing(null);
  };
  const pick = (dish: Dish) => {
    if (needsComposer(dish)) setComposing(dish);
    else addLine({ dishId: dish.id, quantity: 1, note: "", choiceOptionIds: {}, addonQuantities: {} });
  };

  const launch = async () => {
    const problem = launchProblem({
      customer,
      lines,
      subtotalCents: subtotal,
      minimumCents: minimum,
      zoneMode: profile?.delivery_fee_mode === "zone",
      feeCents: fee,
      paymentCode,
      changeText,
    });
    if (problem || !customer) return launchFailure(problem ?? "Selecione o cliente.");
    setSubmitting(true);
    try {
      const total = addCents(subtotal, fee ?? 0);
      const notice = launchNotice(
        await createOrder(orderInput(customer, lines, paymentCode, changeText), total),
      );
      close(false);
      if (notice) onLaunchNotice?.(notice);
    } catch (error) {
      launchFailure(
        error instanceof Error && error.message.trim() ? error.message : "Falha ao criar o pedido.",
      );
      setSubmitting(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={guard.onOpenChange}>
      <DialogContent
        // Within the window at every width: on wide windows the dialog keeps one height and the menu
        // and the ticket scroll inside it; on narrow ones the columns stack and the dialog scrolls.
        className="flex max-h-[calc(100vh-2rem)] max-w-5xl flex-col lg:h-[min(calc(100vh-2rem),56rem)]"
        data-testid="new-order-dialog"
        onEscapeKeyDown={guard.onEscapeKeyDown}
        onKeyDown={onShortcut(LAUNCH_SHORTCUT, () => {
          if (!submitting) void launch();
        })}
      >
        <DialogHeader>
          <DialogTitle>PDV</DialogTitle>
          <DialogDescription>Novo pedido</DialogDescription>
        </DialogHeader>
        {/* Columns never wider than their share: a long chip row or dish name wraps instead. */}
        <div className="grid min-w-0 grid-cols-1 gap-6 lg:min-h-0 lg:flex-1 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)] lg:grid-rows-[minmax(0,1fr)]">
          {composing ? (
            <Composer
              key={composing.id}
              dish={composing}
              onAdd={addLine}
              onBack={() => setComposing(null)}
              onProblem={failureTitled("Não foi possível adicionar")}
            />
          ) : (
            <MenuPanel
              search={search}
              onSearch={setSearch}
              category={category}
              onCategory={setCategory}
              onPick={pick}
            />
          )}
          <div className="flex min-w-0 flex-col gap-4 lg:min-h-0 lg:overflow-y-auto lg:px-1">
            <CustomerField
              customers={customers.customers}
              loading={customers.loading}
              chosen={customer}
              onChoose={setCustomerKey}
              onNew={() => setNewCustomerOpen(true)}
            />
            <TicketLines
              lines={lines}
              dishes={dishes}
              onQuantity={(key, quantity) =>
                setLines((current) =>
                  current.map((line) => (line.key === key ? { ...line, quantity } : line)),
                )
              }
              onRemove={(key) => setLines((current) => current.filter((line) => line.key !== key))}
            />
            <PaymentField
              methods={payments}
              code={paymentCode}
              onCode={(code) => {
                setPaymentCode(code);
                if (code !== "CASH") setChangeText("");
              }}
              change={changeText}
              onChange={setChangeText}
            />
            <TicketSummary
              showDelivery={showsDeliveryRows(profile)}
              subtotalCents={subtotal}
              feeCents={fee}
              hasCustomer={customer !== null}
              minimumCents={minimum}
              below={belowMinimum(subtotal, minimum)}
              itemCount={itemCount(lines)}
            />
            <Button
              type="button"
              title={withShortcut("Lançar pedido", LAUNCH_SHORTCUT)}
              disabled={submitting}
              onClick={() => void launch()}
            >
              {submitting && <Spinner />}
              Lançar pedido
            </Button>
          </div>
        </div>
        {/* Inside the content, so that these layers count as part of the dialog and do not close it. */}
        <NewCustomerDialog
          open={newCustomerOpen}
          onOpenChange={setNewCustomerOpen}
          onCreated={(created) => {
            customers.add(created);
            setCustomerKey(created.whatsapp);
          }}
        />
        <DiscardChangesConfirm guard={guard} />
        <ErrorAlert
          open={failure !== null}
          onOpenChange={(next) => !next && setFailure(null)}
          title={failure?.title}
          description={failure?.message}
        />
      </DialogContent>
    </Dialog>
  );
}

/** The counter dialog with its own dish list. */
export function NewOrderDialog(props: NewOrderDialogProps) {
  return (
    <DishesProvider>
      <OrderDialog {...props} />
    </DishesProvider>
  );
}
