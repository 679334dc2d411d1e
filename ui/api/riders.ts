import { asList, asRecord, boolOf, idOf, numberOf, optionalText, reaisOf, textOf } from "./json";
import { mapOrder } from "./orders";
import { restaurantPath } from "./paths";
import { requestList, requestRecord } from "./request";
import type { Rider, RiderActivity, RiderActivityQuery, RiderMonthlyEntry, RiderStats } from "./types";

export function mapRider(value: unknown): Rider {
  const raw = asRecord(value);
  return {
    id: idOf(raw.id),
    restaurantId: idOf(raw.restaurant_id),
    name: textOf(raw.name),
    phone: textOf(raw.phone),
    active: boolOf(raw.active, false),
    createdAt: textOf(raw.created_at),
    updatedAt: textOf(raw.updated_at),
  };
}

export function mapRiderStats(value: unknown): RiderStats {
  const raw = asRecord(value);
  return {
    id: idOf(raw.id),
    name: textOf(raw.name),
    phone: textOf(raw.phone),
    active: boolOf(raw.active, false),
    deliveredCount: numberOf(raw.delivered_count),
    deliveringCount: numberOf(raw.delivering_count),
  };
}

function mapMonthly(value: unknown): RiderMonthlyEntry {
  const raw = asRecord(value);
  return {
    year: numberOf(raw.year),
    month: numberOf(raw.month),
    deliveredCount: numberOf(raw.delivered_count),
    revenue: reaisOf(raw.revenue_cents),
  };
}

export function mapRiderActivity(value: unknown): RiderActivity {
  const raw = asRecord(value);
  const period = asRecord(raw.period);
  return {
    motoboy: mapRider(raw.motoboy),
    delivering: asList(raw.delivering).map(mapOrder),
    history: asList(raw.history).map(mapOrder),
    historyPage: numberOf(raw.history_page, 1),
    historyPageSize: numberOf(raw.history_page_size),
    historyTotal: numberOf(raw.history_total),
    historyPages: numberOf(raw.history_pages),
    period: {
      from: optionalText(period.from),
      to: optionalText(period.to),
      year: numberOf(period.year),
      month: numberOf(period.month),
      custom: boolOf(period.custom, false),
      deliveredCount: numberOf(period.delivered_count),
      revenue: reaisOf(period.revenue_cents),
    },
    monthly: asList(raw.monthly).map(mapMonthly),
    monthlyYear: numberOf(raw.monthly_year),
  };
}

/** Only the phone's digits are stored. */
export function phoneDigits(phone: string): string {
  return phone.replace(/\D/g, "");
}

/** Riders of a restaurant; `activeOnly` asks the backend for the active ones (dispatch dialog). */
export function listRiders(
  restaurantId: string,
  { activeOnly = false }: { activeOnly?: boolean } = {},
): Promise<Rider[]> {
  const query = activeOnly ? "?active=true" : "";
  return requestList(
    `${restaurantPath(restaurantId, "motoboys")}${query}`,
    { fallbackError: "Falha ao carregar motoboys." },
    mapRider,
  );
}

export function listRiderStats(restaurantId: string): Promise<RiderStats[]> {
  return requestList(
    restaurantPath(restaurantId, "motoboys", "stats"),
    { fallbackError: "Falha ao carregar estatísticas dos motoboys." },
    mapRiderStats,
  );
}

export function createRider(restaurantId: string, input: { name: string; phone: string }): Promise<Rider> {
  return requestRecord(
    restaurantPath(restaurantId, "motoboys"),
    {
      method: "POST",
      body: { name: input.name, phone: phoneDigits(input.phone) },
      fallbackError: "Falha ao cadastrar motoboy.",
    },
    mapRider,
  );
}

export interface RiderChanges {
  name?: string;
  phone?: string;
  active?: boolean;
}

/** Sends only the fields given (the rider list sends only `active`). */
export function updateRider(restaurantId: string, riderId: string, changes: RiderChanges): Promise<Rider> {
  const body: RiderChanges = {};
  if (changes.name !== undefined) body.name = changes.name;
  if (changes.phone !== undefined) body.phone = phoneDigits(changes.phone);
  if (changes.active !== undefined) body.active = changes.active;
  return requestRecord(
    restaurantPath(restaurantId, "motoboys", riderId),
    { method: "PUT", body, fallbackError: "Falha ao atualizar motoboy." },
    mapRider,
  );
}

/** Query keys in the backend's order, each only when given. */
export function riderActivityQuery(query: RiderActivityQuery): string {
  const params = new URLSearchParams();
  const add = (key: string, value: string | number | undefined | null) => {
    if (value !== undefined && value !== null && value !== "") params.append(key, String(value));
  };
  add("year", query.year);
  add("month", query.month);
  add("from", query.from);
  add("to", query.to);
  add("history_page", query.historyPage);
  add("history_page_size", query.historyPageSize);
  const text = params.toString();
  return text === "" ? "" : `?${text}`;
}

export function getRiderActivity(
  restaurantId: string,
  riderId: string,
  query: RiderActivityQuery = {},
): Promise<RiderActivity> {
  return requestRecord(
    `${restaurantPath(restaurantId, "motoboys", riderId, "activity")}${riderActivityQuery(query)}`,
    { fallbackError: "Falha ao carregar atividade do motoboy." },
    mapRiderActivity,
  );
}
