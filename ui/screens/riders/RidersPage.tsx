// "/motoboys": the restaurant's riders with their delivery counts, registration and activation.

import { errorMessage } from "../../components/errorMessage";
import { useCallback, useEffect, useState, type FormEvent } from "react";
import { Link } from "react-router";
import { createRider, listRiderStats, updateRider } from "../../api/riders";
import type { RiderStats } from "../../api/types";
import { Badge } from "../../components/Badge";
import { Button } from "../../components/Button";
import { ErrorAlert } from "../../components/ErrorAlert";
import { ErrorPanel } from "../../components/ErrorPanel";
import { TextField } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";
import { formatPhone, nationalDigits } from "../shared/phone";
import { WhatsAppLink } from "../shared/WhatsAppLink";

export function RidersPage() {
  const { restaurantId } = useRestaurantProfile();
  const [riders, setRiders] = useState<RiderStats[]>([]);
  const [loading, setLoading] = useState(restaurantId !== null);
  const [error, setError] = useState<string | null>(null);
  const [toggleFailure, setToggleFailure] = useState<string | null>(null);
  const [toggling, setToggling] = useState<string | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [generation, setGeneration] = useState(0);

  const reload = useCallback(() => setGeneration((count) => count + 1), []);

  const [loadedFor, setLoadedFor] = useState<string>("");
  const loadKey = `${restaurantId ?? ""}#${generation}`;
  if (loadedFor !== loadKey) {
    setLoadedFor(loadKey);
    setLoading(restaurantId !== null);
    if (restaurantId === null) setError("Selecione um restaurante para continuar.");
  }

  useEffect(() => {
    if (!restaurantId) return undefined;
    let cancelled = false;
    listRiderStats(restaurantId)
      .then((list) => {
        if (cancelled) return;
        setRiders(list);
        setError(null);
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
  }, [restaurantId, generation]);

  const toggle = async (rider: RiderStats) => {
    if (!restaurantId) return;
    setToggling(rider.id);
    try {
      await updateRider(restaurantId, rider.id, { active: !rider.active });
      reload();
    } catch (reason) {
      const message = errorMessage(reason, "Falha ao atualizar motoboy.");
      setError(message);
      // With entries on screen the panel is not shown; the alert says what went wrong.
      setToggleFailure(message);
    } finally {
      setToggling(null);
    }
  };

  return (
    <section className="mx-auto flex max-w-4xl flex-col gap-4 p-4 sm:p-6" data-testid="riders-page">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold text-slate-900">Motoboys</h1>
          <p className="text-sm text-slate-600">
            Cadastre entregadores e abra cada um para ver entregas e consolidação.
          </p>
        </div>
        <Button onClick={() => setFormOpen((open) => !open)}>Novo motoboy</Button>
      </header>

      {formOpen && restaurantId && (
        <NewRiderForm
          restaurantId={restaurantId}
          onClose={() => setFormOpen(false)}
          onSaved={() => {
            setFormOpen(false);
            reload();
          }}
        />
      )}

      {loading && riders.length === 0 ? (
        <div className="flex justify-center p-8">
          <Spinner className="size-8 text-brand-ink" />
        </div>
      ) : riders.length === 0 && error ? (
        <ErrorPanel
          title="Não foi possível carregar os motoboys"
          description={error}
          onRetry={restaurantId ? reload : undefined}
        />
      ) : riders.length === 0 ? (
        <div className="rounded-md border border-dashed border-slate-300 p-8 text-center">
          <p className="font-medium text-slate-800">Nenhum motoboy cadastrado</p>
          <p className="text-sm text-slate-600">Cadastre pelo menos um para liberar pedidos em entrega.</p>
        </div>
      ) : (
        <ul className="grid gap-3">
          {riders.map((rider) => (
            <li
              key={rider.id}
              data-testid={`rider-${rider.id}`}
              className="flex flex-wrap items-center justify-between gap-3 rounded-lg border border-slate-200 bg-white p-4"
            >
              <div className="grid gap-1">
                <div className="flex items-center gap-2">
                  <Link to={`/motoboys/${rider.id}`} className="font-semibold text-slate-900 hover:underline">
                    {rider.name}
                  </Link>
                  <Badge variant={rider.active ? "success" : "secondary"}>
                    {rider.active ? "Ativo" : "Inativo"}
                  </Badge>
                </div>
                <WhatsAppLink phone={rider.phone} />
                <Link to={`/motoboys/${rider.id}`} className="text-sm text-slate-600 hover:underline">
                  {`${rider.deliveredCount} entregues`}
                  {rider.deliveringCount > 0 ? ` · ${rider.deliveringCount} em entrega` : ""}
                  {" · Ver pedidos e consolidação"}
                </Link>
              </div>
              <Button
                variant="outline"
                size="sm"
                disabled={toggling === rider.id}
                onClick={() => void toggle(rider)}
              >
                {toggling === rider.id && <Spinner />}
                {rider.active ? "Desativar" : "Ativar"}
              </Button>
            </li>
          ))}
        </ul>
      )}
      <ErrorAlert
        open={toggleFailure !== null && riders.length > 0}
        onOpenChange={(next) => {
          if (!next) setToggleFailure(null);
        }}
        title="Não foi possível atualizar"
        description={toggleFailure}
      />
    </section>
  );
}

function NewRiderForm({
  restaurantId,
  onClose,
  onSaved,
}: {
  restaurantId: string;
  onClose: () => void;
  onSaved: () => void;
}) {
  const [name, setName] = useState("");
  const [phone, setPhone] = useState("");
  const [errors, setErrors] = useState<{ name?: string; phone?: string }>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const digits = nationalDigits(phone);
    const found: { name?: string; phone?: string } = {};
    if (!name.trim()) found.name = "Informe o nome";
    if (digits.length < 10 || digits.length > 11) found.phone = "Informe um WhatsApp válido";
    setErrors(found);
    if (found.name || found.phone) return;
    setSaving(true);
    setFailure(null);
    try {
      await createRider(restaurantId, { name: name.trim(), phone: digits });
      setName("");
      setPhone("");
      onSaved();
    } catch (reason) {
      setFailure(errorMessage(reason, "Falha ao cadastrar motoboy."));
    } finally {
      setSaving(false);
    }
  };

  return (
    <form
      onSubmit={(event) => void submit(event)}
      className="grid gap-3 rounded-lg border border-slate-200 bg-white p-4 sm:grid-cols-2"
      noValidate
    >
      <TextField
        id="rider-name"
        label="Nome"
        error={errors.name}
        placeholder="João"
        value={name}
        onChange={(event) => setName(event.target.value)}
      />
      <TextField
        id="rider-phone"
        label="WhatsApp"
        error={errors.phone}
        placeholder="(11) 99999-9999"
        inputMode="tel"
        value={phone}
        onChange={(event) => setPhone(formatPhone(event.target.value))}
      />
      <div className="flex justify-end gap-2 sm:col-span-2">
        <Button
          variant="outline"
          onClick={() => {
            setName("");
            setPhone("");
            setErrors({});
            onClose();
          }}
        >
          Cancelar
        </Button>
        <Button type="submit" disabled={saving}>
          {saving && <Spinner />}
          Salvar
        </Button>
      </div>
      {failure && (
        <p role="alert" className="text-sm text-red-600 sm:col-span-2">
          {failure}
        </p>
      )}
    </form>
  );
}
