// The "Estações" section's state: the stored stations, the edits not saved yet, one operation at a
// time (load, save, a test ticket), and the outcome of the last one.

import { useCallback, useEffect, useState } from "react";
import { errorMessage } from "../../components/errorMessage";
import { listPrintDestinations } from "../destinations";
import { destinationForAutoConnect, loadPrintPrefs } from "../printPrefs";
import { stationBytes, stationPrinters } from "../stations/stationPrint";
import {
  loadStations,
  saveStations,
  type Station,
  type StationDestination,
  type StationTransport,
} from "../stations/stations";
import { sampleTicket } from "../ticket";

export const NO_DEFAULT_PRINTER = "Escolha a impressora padrão acima para testar a estação Cozinha.";
export const STATION_TEST_FAILED = "Falha ao imprimir o teste da estação.";

export function newStation(taken: readonly Station[]): Station {
  let number = taken.length + 1;
  while (taken.some((station) => station.name === `Estação ${number}`)) number += 1;
  return {
    name: `Estação ${number}`,
    destination: { transport: "cups", target: "" },
    copies: 1,
    categories: [],
  };
}

export function destinationOf(
  transport: StationTransport | "none",
  target: string,
): StationDestination | undefined {
  if (transport === "none") return undefined;
  return transport === "bluetooth" ? { transport } : { transport, target };
}

/** A test ticket that names the station, on the station's printer (the first: the default printer). */
export async function printStationTest(station: Station, index: number): Promise<void> {
  const ticket = sampleTicket();
  const marks = { station: station.name };
  const width = station.paperWidth ?? 80;
  const printers = stationPrinters(async (test, options) => {
    const id = destinationForAutoConnect((await loadPrintPrefs()).autoConnect);
    const destination = listPrintDestinations().find((entry) => entry.id === id);
    if (!destination) throw new Error(NO_DEFAULT_PRINTER);
    await destination.print(test, { ...options, paperWidth: station.paperWidth });
  });
  if (station.destination) await printers.printTo(station.destination, stationBytes(ticket, width, marks, 1));
  else if (index === 0) await printers.printDefault(ticket, { paperWidth: width, marks, copies: 1 });
  else throw new Error(`Escolha a impressora da estação ${station.name}.`);
}

export function useStationsEditor() {
  const [stations, setStations] = useState<Station[] | null>(null);
  const [changed, setChanged] = useState(false);
  const [busy, setBusy] = useState<string | null>("load");
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let cancelled = false;
    void loadStations().then((loaded) => {
      if (cancelled) return;
      setStations(loaded);
      setBusy(null);
    });
    return () => {
      cancelled = true;
    };
  }, []);

  const edit = useCallback((index: number, change: Partial<Station>) => {
    setStations((current) =>
      current ? current.map((station, at) => (at === index ? { ...station, ...change } : station)) : current,
    );
    setChanged(true);
    setNotice(null);
  }, []);

  const add = () => {
    setStations((current) => (current ? [...current, newStation(current)] : current));
    setChanged(true);
  };

  const remove = (index: number) => {
    setStations((current) => (current ? current.filter((_, at) => at !== index) : current));
    setChanged(true);
  };

  const run = async (marker: string, step: () => Promise<string | null>, fallback: string) => {
    if (busy !== null) return;
    setBusy(marker);
    setError(null);
    setNotice(null);
    try {
      setNotice(await step());
    } catch (reason) {
      setError(errorMessage(reason, fallback));
    } finally {
      setBusy(null);
    }
  };

  const save = () =>
    run(
      "save",
      async () => {
        if (!stations) return null;
        setStations(await saveStations(stations));
        setChanged(false);
        return "Estações salvas.";
      },
      "Falha ao salvar as estações.",
    );

  const test = (index: number) =>
    run(
      `test:${index}`,
      async () => {
        const station = stations?.[index];
        if (!station) return null;
        await printStationTest(station, index);
        return `Teste enviado para a estação ${station.name}.`;
      },
      STATION_TEST_FAILED,
    );

  return { stations, changed, busy, notice, error, edit, add, remove, save, test };
}

export type StationsEditor = ReturnType<typeof useStationsEditor>;
