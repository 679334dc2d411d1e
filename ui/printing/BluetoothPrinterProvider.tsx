// The one Bluetooth printer connection state of the page: phase, preferred
// device, last failure, and the connect/cancel/refresh operations.

import {
  createContext,
  useCallback,
  useContext,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { hasNativeBridge } from "../native/bridge";
import {
  btConnectionStatus,
  btDisconnect,
  btGetPreferred,
  connectPreferredBluetoothPrinter,
  type PreferredDevice,
} from "./bluetooth";
import { loadStartupPrintPrefs, resetStartupPrintPrefsForTests } from "./printPrefs";
import { holdReadinessUntil } from "./startupGate";

export type BluetoothPhase = "unsupported" | "idle" | "connecting" | "connected" | "error";

interface BluetoothStateFields {
  supported: boolean;
  phase: BluetoothPhase;
  preferred: PreferredDevice | null;
  deviceName: string | null;
  error: string | null;
}

export interface BluetoothPrinterState extends BluetoothStateFields {
  isConnecting: boolean;
  isConnected: boolean;
  canPrint: boolean;
  connect: () => Promise<void>;
  cancelConnect: () => void;
  dismissError: () => void;
  refresh: () => Promise<void>;
}

export const BLUETOOTH_CONNECT_FAILED = "Não foi possível conectar à impressora Bluetooth.";
export const STARTUP_POLL_MS = 200;
export const STARTUP_LIMIT_MS = 5000;

const BluetoothPrinterContext = createContext<BluetoothPrinterState | null>(null);

// The start-up connection runs once per page, even if the provider is re-created.
let startupRan = false;

export function resetBluetoothStartupForTests(): void {
  startupRan = false;
  resetStartupPrintPrefsForTests();
}

function initialState(): BluetoothStateFields {
  const supported = hasNativeBridge();
  return {
    supported,
    phase: supported ? "idle" : "unsupported",
    preferred: null,
    deviceName: null,
    error: null,
  };
}

export function BluetoothPrinterProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<BluetoothStateFields>(initialState);
  const inFlight = useRef(false);
  const attempts = useRef(0);

  const refresh = useCallback(async () => {
    if (!hasNativeBridge()) {
      setState({ supported: false, phase: "unsupported", preferred: null, deviceName: null, error: null });
      return;
    }
    setState((current) => (current.supported ? current : { ...current, supported: true }));
    try {
      const [status, preferred] = await Promise.all([btConnectionStatus(), btGetPreferred()]);
      setState((current) => {
        if (status.connected) {
          return {
            ...current,
            supported: true,
            preferred,
            phase: "connected",
            deviceName: status.deviceName || preferred?.name || null,
            error: null,
          };
        }
        const keep = current.phase === "connecting" || current.phase === "error";
        return {
          ...current,
          supported: true,
          preferred,
          deviceName: preferred?.name ?? null,
          phase: keep ? current.phase : "idle",
        };
      });
    } catch (error) {
      console.warn("[bluetooth] refresh failed:", error);
    }
  }, []);

  const connect = useCallback(async () => {
    if (!hasNativeBridge() || inFlight.current) return;
    inFlight.current = true;
    const attempt = ++attempts.current;
    setState((current) => ({ ...current, supported: true, phase: "connecting", error: null }));
    try {
      const result = await connectPreferredBluetoothPrinter();
      if (attempts.current !== attempt) return;
      setState((current) => {
        const next = { ...current, preferred: result.preferred, deviceName: result.deviceName };
        if (result.ok) return { ...next, phase: "connected", error: null };
        if (result.status === "unsupported") return { ...next, phase: "unsupported" };
        if (result.status === "no-preferred") return { ...next, phase: "idle", error: null };
        return { ...next, phase: "error", error: result.error || BLUETOOTH_CONNECT_FAILED };
      });
    } finally {
      if (attempts.current === attempt) inFlight.current = false;
    }
  }, []);

  const cancelConnect = useCallback(() => {
    attempts.current += 1;
    inFlight.current = false;
    setState((current) => ({ ...current, phase: "idle", error: null }));
    btDisconnect().catch(() => undefined);
  }, []);

  const dismissError = useCallback(() => {
    setState((current) => ({
      ...current,
      error: null,
      phase: current.phase === "error" ? "idle" : current.phase,
    }));
  }, []);

  // A layout effect: the start-up connection holds the board's first printer check.
  useLayoutEffect(() => {
    const startedAt = Date.now();
    let timer: ReturnType<typeof setInterval> | undefined;
    const stop = () => {
      if (timer !== undefined) clearInterval(timer);
      timer = undefined;
    };
    const step = (): boolean => {
      if (startupRan) return true;
      if (!hasNativeBridge()) return false;
      startupRan = true;
      setState((current) =>
        current.phase === "unsupported" ? { ...current, supported: true, phase: "idle" } : current,
      );
      // Not tied to this effect's lifetime: the flag above already claims the run.
      void holdReadinessUntil(
        loadStartupPrintPrefs().then((prefs) => (prefs.autoConnect === "bluetooth" ? connect() : refresh())),
      );
      return true;
    };
    if (step()) return;
    timer = setInterval(() => {
      if (step() || Date.now() - startedAt >= STARTUP_LIMIT_MS) stop();
    }, STARTUP_POLL_MS);
    return stop;
  }, [connect, refresh]);

  const value = useMemo<BluetoothPrinterState>(
    () => ({
      ...state,
      isConnecting: state.phase === "connecting",
      isConnected: state.phase === "connected",
      canPrint: state.phase === "connected",
      connect,
      cancelConnect,
      dismissError,
      refresh,
    }),
    [state, connect, cancelConnect, dismissError, refresh],
  );

  return <BluetoothPrinterContext.Provider value={value}>{children}</BluetoothPrinterContext.Provider>;
}

export function useBluetoothPrinter(): BluetoothPrinterState {
  const value = useContext(BluetoothPrinterContext);
  if (!value) throw new Error("useBluetoothPrinter must be used within BluetoothPrinterProvider");
  return value;
}
