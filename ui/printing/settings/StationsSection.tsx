// The printing tab's "Estações": which printer prints which part of an order. The first station
// is the default printer above and takes every category no other station claims.

import { Button } from "../../components/Button";
import { ErrorPanel } from "../../components/ErrorPanel";
import { Input, Label } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import type { Station, StationDestination, StationTransport } from "../stations/stations";
import { Card, Choice, Notice, type ChoiceOption } from "./Choice";
import { destinationOf, useStationsEditor, type StationsEditor } from "./useStationsEditor";

export interface MenuCategory {
  id: string;
  label: string;
}

const TRANSPORTS: ChoiceOption<StationTransport>[] = [
  { value: "cups", label: "Fila do sistema" },
  { value: "serial", label: "Porta serial" },
  { value: "bluetooth", label: "Bluetooth" },
];
const BACKUPS: ChoiceOption<StationTransport | "none">[] = [
  { value: "none", label: "Nenhuma" },
  ...TRANSPORTS,
];
const WIDTHS: ChoiceOption<"80" | "58">[] = [
  { value: "80", label: "80 mm" },
  { value: "58", label: "58 mm" },
];
const COPIES: ChoiceOption<"1" | "2" | "3">[] = [
  { value: "1", label: "1" },
  { value: "2", label: "2" },
  { value: "3", label: "3" },
];

export function StationsSection({ categories }: { categories: readonly MenuCategory[] }) {
  const editor = useStationsEditor();
  if (editor.stations === null) return <Spinner label="Carregando estações" />;
  const disabled = editor.busy !== null;
  return (
    <section aria-label="Estações" className="flex flex-col gap-4" data-testid="stations-section">
      {editor.error && <ErrorPanel title="Estações" description={editor.error} />}
      <Card title="Estações">
        <p className="text-sm text-slate-600">
          Cada estação imprime só os itens das suas categorias, com o nome dela na comanda. A primeira usa a
          impressora padrão e recebe tudo o que nenhuma outra estação pede. Com uma impressora reserva, a
          comanda vai para ela quando a impressora da estação falha.
        </p>
        <Notice text={editor.notice} />
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" disabled={disabled} onClick={editor.add}>
            Adicionar estação
          </Button>
          <Button disabled={disabled || !editor.changed} onClick={() => void editor.save()}>
            {editor.busy === "save" && <Spinner />}
            Salvar estações
          </Button>
        </div>
      </Card>
      {editor.stations.map((station, index) => (
        <StationCard
          key={index}
          station={station}
          index={index}
          editor={editor}
          categories={categories}
          disabled={disabled}
        />
      ))}
    </section>
  );
}

function StationCard({
  station,
  index,
  editor,
  categories,
  disabled,
}: {
  station: Station;
  index: number;
  editor: StationsEditor;
  categories: readonly MenuCategory[];
  disabled: boolean;
}) {
  const first = index === 0;
  const edit = (change: Partial<Station>) => editor.edit(index, change);
  const claimedElsewhere = new Set(
    editor.stations?.flatMap((other, at) => (at === index || at === 0 ? [] : other.categories)) ?? [],
  );
  return (
    <Card title={`Estação ${station.name}`}>
      <div className="grid gap-1.5">
        <Label htmlFor={`station-name-${index}`}>Nome</Label>
        <Input
          id={`station-name-${index}`}
          value={station.name}
          disabled={disabled}
          onChange={(event) => edit({ name: event.target.value })}
        />
      </div>
      {first ? (
        <p className="text-sm text-slate-600">
          Impressora: a impressora padrão · recebe as demais categorias
        </p>
      ) : (
        <DestinationField
          label="Impressora"
          id={`station-printer-${index}`}
          options={TRANSPORTS}
          value={station.destination}
          disabled={disabled}
          onChange={(destination) => edit({ destination })}
        />
      )}
      {!first && (
        <Choice
          label="Largura do papel"
          value={station.paperWidth === 58 ? "58" : "80"}
          options={WIDTHS}
          disabled={disabled}
          onChange={(value) => edit({ paperWidth: value === "58" ? 58 : 80 })}
        />
      )}
      <div className="grid gap-1.5">
        <span className="text-sm font-medium text-slate-800">Cópias</span>
        <Choice
          label="Cópias"
          value={String(station.copies) as "1" | "2" | "3"}
          options={COPIES}
          disabled={disabled}
          onChange={(value) => edit({ copies: Number(value) })}
        />
      </div>
      {!first && (
        <fieldset className="grid gap-1.5" aria-label="Categorias">
          <legend className="text-sm font-medium text-slate-800">Categorias</legend>
          <div className="flex flex-wrap gap-2">
            {categories.map((category) => (
              <label key={category.id} className="flex items-center gap-1 text-sm text-slate-700">
                <input
                  type="checkbox"
                  checked={station.categories.includes(category.id)}
                  disabled={disabled || claimedElsewhere.has(category.id)}
                  onChange={(event) =>
                    edit({
                      categories: event.target.checked
                        ? [...station.categories, category.id]
                        : station.categories.filter((id) => id !== category.id),
                    })
                  }
                />
                {category.label}
              </label>
            ))}
          </div>
        </fieldset>
      )}
      <DestinationField
        label="Impressora reserva"
        id={`station-backup-${index}`}
        options={BACKUPS}
        value={station.backup}
        disabled={disabled}
        onChange={(backup) => edit({ backup })}
      />
      <div className="flex flex-wrap gap-2">
        <Button variant="outline" disabled={disabled} onClick={() => void editor.test(index)}>
          {editor.busy === `test:${index}` && <Spinner />}
          Testar
        </Button>
        {!first && (
          <Button variant="outline" disabled={disabled} onClick={() => editor.remove(index)}>
            Remover
          </Button>
        )}
      </div>
    </Card>
  );
}

function DestinationField<T extends StationTransport | "none">({
  label,
  id,
  options,
  value,
  disabled,
  onChange,
}: {
  label: string;
  id: string;
  options: ChoiceOption<T>[];
  value: StationDestination | undefined;
  disabled: boolean;
  onChange: (destination: StationDestination | undefined) => void;
}) {
  const transport = (value?.transport ?? "none") as T;
  const target = value?.target ?? "";
  const needsTarget = value !== undefined && value.transport !== "bluetooth";
  return (
    <div className="grid gap-1.5">
      <span className="text-sm font-medium text-slate-800">{label}</span>
      <Choice
        label={label}
        value={transport}
        options={options}
        disabled={disabled}
        onChange={(next) => onChange(destinationOf(next, target))}
      />
      {needsTarget && (
        <Input
          id={id}
          aria-label={`${label}: ${value.transport === "cups" ? "nome da fila" : "caminho da porta"}`}
          placeholder={value.transport === "cups" ? "Nome da fila" : "/dev/ttyUSB0"}
          value={target}
          disabled={disabled}
          onChange={(event) => onChange(destinationOf(value.transport, event.target.value))}
        />
      )}
    </div>
  );
}
