import { useState } from "react";
import { Button } from "../../components/Button";
import { copyText } from "../../components/clipboard";
import { errorMessage } from "../../components/errorMessage";
import { collectDiagnostic, diagnosticText } from "../diagnostics";
import { Card } from "./Choice";

export const DIAGNOSTIC_COPIED = "Diagnóstico copiado";
export const DIAGNOSTIC_COPY_FAILED = "Não foi possível copiar o diagnóstico.";

type Notice = { kind: "copied" } | { kind: "failed"; message: string } | null;

/** The printing tab's support card: one click puts the diagnostic on the clipboard. */
export function DiagnosticsSection() {
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<Notice>(null);

  const copy = async () => {
    setBusy(true);
    setNotice(null);
    try {
      await copyText(diagnosticText(await collectDiagnostic()));
      setNotice({ kind: "copied" });
    } catch (reason) {
      setNotice({ kind: "failed", message: errorMessage(reason, DIAGNOSTIC_COPY_FAILED) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Card title="Diagnóstico">
      <p className="text-sm text-slate-600">
        Versão, sistema, impressoras vistas, preferências de impressão e as últimas linhas do registro do app,
        para colar no chat do suporte. Telefones, endereços e senhas ficam de fora.
      </p>
      <div className="flex flex-wrap items-center gap-3">
        <Button variant="outline" onClick={() => void copy()} disabled={busy}>
          {busy ? "Copiando…" : "Copiar diagnóstico"}
        </Button>
        {notice?.kind === "copied" && (
          <p role="status" className="text-sm text-emerald-700">
            {DIAGNOSTIC_COPIED}
          </p>
        )}
        {notice?.kind === "failed" && (
          <p role="alert" className="text-sm text-red-700">
            {notice.message}
          </p>
        )}
      </div>
    </Card>
  );
}
