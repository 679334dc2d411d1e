// What the counter tells the operator about a launched order once its dialog has closed.

import { ACCEPT_FAILED_TITLE, alreadyLaunchedMessage, type CounterLaunch } from "../orders/OrdersProvider";

export interface Failure {
  title: string;
  message: string;
}

export type LaunchNotice = Failure;

export function launchNotice({ order, alreadyLaunched, acceptFailure }: CounterLaunch): LaunchNotice | null {
  const found = alreadyLaunched ? alreadyLaunchedMessage(order) : null;
  if (acceptFailure)
    return { title: ACCEPT_FAILED_TITLE, message: [found, acceptFailure].filter(Boolean).join("\n") };
  if (found) return { title: "Pedido já lançado", message: found };
  return null;
}
