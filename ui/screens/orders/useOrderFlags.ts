// The operator's own switches of the board (muted alerts, automatic acceptance), stored per user.

import { useCallback, useState } from "react";
import { hasNativeBridge } from "../../native/bridge";
import { readUserValue, writeUserValue } from "../../session/storage";

type FlagName = "orders_alert_muted" | "orders_auto_accept";

function readFlag(userId: string | null, name: FlagName): boolean {
  return readUserValue(userId, name) === "1";
}

// Automatic acceptance prints tickets, which only the app can do.
const readAutoAccept = (userId: string | null) => hasNativeBridge() && readFlag(userId, "orders_auto_accept");

export function useOrderFlags(authUserId: string | null) {
  const [alertsMuted, setMuted] = useState(() => readFlag(authUserId, "orders_alert_muted"));
  const [autoAcceptOrders, setAutoAccept] = useState(() => readAutoAccept(authUserId));

  // The flags follow the signed-in user.
  const [flagsUser, setFlagsUser] = useState(authUserId);
  if (flagsUser !== authUserId) {
    setFlagsUser(authUserId);
    setMuted(readFlag(authUserId, "orders_alert_muted"));
    setAutoAccept(readAutoAccept(authUserId));
  }
  const setAlertsMuted = useCallback(
    (muted: boolean) => {
      setMuted(muted);
      writeUserValue(authUserId, "orders_alert_muted", muted ? "1" : "0");
    },
    [authUserId],
  );

  const setAutoAcceptOrders = useCallback(
    (on: boolean) => {
      const allowed = on && hasNativeBridge();
      setAutoAccept(allowed);
      if (hasNativeBridge()) writeUserValue(authUserId, "orders_auto_accept", on ? "1" : "0");
    },
    [authUserId],
  );

  return { alertsMuted, setAlertsMuted, autoAcceptOrders, setAutoAcceptOrders };
}
