import { useEffect, useState } from "react";
import { hasNativeBridge, invokeNative } from "./native/bridge";

// Placeholder until the frame lands: proves the page renders and reaches the bridge.
export function App() {
  const [status, setStatus] = useState(() => (hasNativeBridge() ? "Verificando o aplicativo…" : "Modo navegador"));

  useEffect(() => {
    if (!hasNativeBridge()) return;
    invokeNative<{ autoConnect: string }>("print_get_prefs")
      .then((prefs) => setStatus(`Impressora padrão: ${prefs.autoConnect}`))
      .catch((error: Error) => setStatus(error.message));
  }, []);

  return (
    <main className="flex h-full flex-col items-center justify-center gap-2">
      <h1 className="text-2xl font-medium">Kuvari Adm</h1>
      <p data-testid="bridge-status">{status}</p>
    </main>
  );
}
