// The default printer transport: read once on opening, saved on every choice, and following the
// changes stored elsewhere meanwhile (the USB panel switches it to "usb" when it picks a queue).

import { useEffect, useRef, useState } from "react";
import { canUseCups, canUseSerial } from "../nativeCall";
import { loadPrintPrefs, onAutoConnectSaved, setAutoConnect, type AutoConnectMode } from "../printPrefs";
import { toError } from "../../components/errorMessage";

const MODES: readonly string[] = ["bluetooth", "usb", "none"];

export const usbTransportUsable = (): boolean => canUseSerial() || canUseCups();

// "usb" with no wired transport here cannot print; show what the app would fall back to.
const shown = (mode: AutoConnectMode): AutoConnectMode =>
  mode === "usb" && !usbTransportUsable() ? "bluetooth" : mode;

export function useDefaultPrinter() {
  const [mode, setMode] = useState<AutoConnectMode>("none");
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    // A save that lands before the first read answers is newer than that answer.
    let savedMeanwhile = false;
    const stop = onAutoConnectSaved((saved) => {
      savedMeanwhile = true;
      setMode(shown(saved));
    });
    loadPrintPrefs()
      .then((prefs) => alive.current && !savedMeanwhile && setMode(shown(prefs.autoConnect)))
      .catch(() => alive.current && setError("Falha ao carregar impressora padrão."))
      .finally(() => alive.current && setLoading(false));
    return () => {
      alive.current = false;
      stop();
    };
  }, []);

  const choose = async (value: string) => {
    if (!MODES.includes(value)) return;
    const next = value as AutoConnectMode;
    if (next === "usb" && !usbTransportUsable()) return;
    setMode(next);
    setError(null);
    setSaving(true);
    try {
      await setAutoConnect(next);
    } catch (reason) {
      if (alive.current) setError(toError(reason, "Falha ao salvar impressora padrão.").message);
    } finally {
      if (alive.current) setSaving(false);
    }
  };

  return { mode, loading, saving, error, choose };
}
