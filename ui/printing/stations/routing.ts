/*
 * An order becomes one ticket per station that has items:
 *   - an item goes to the station that claims its dish's category; a category nobody claims, or a
 *     dish whose category is unknown, goes to the first station;
 *   - each ticket keeps the usual header and names its station; only the first ticket printed (in
 *     station order) carries the payment lines and the totals;
 *   - an order without items still prints the first station's ticket;
 *   - with a single station nothing is marked and the ticket is the one printed before stations.
 * Pure: no I/O, no clock.
 */

import type { TicketData, TicketMarks } from "../ticket";
import type { Station } from "./stations";

export interface StationRoute {
  /** Position in the station list (0 is the default printer's). */
  index: number;
  station: Station;
  ticket: TicketData;
  marks: TicketMarks;
  copies: number;
}

/** Category of each ordered dish (by the items' `dishId`); missing entries count as unknown. */
export type DishCategories = ReadonlyMap<string, string>;

export function stationOfCategory(stations: readonly Station[], category: string | undefined): number {
  if (category === undefined) return 0;
  for (let index = 1; index < stations.length; index += 1) {
    if (stations[index].categories.includes(category)) return index;
  }
  return 0;
}

export function routeTicket(
  ticket: TicketData,
  dishIds: readonly string[],
  stations: readonly Station[],
  categories: DishCategories,
): StationRoute[] {
  const list = stations.length > 0 ? stations : [{ name: "", copies: 1, categories: [] }];
  const copiesOf = (station: Station) => Math.min(3, Math.max(1, Math.trunc(station.copies) || 1));
  if (list.length === 1) {
    return [{ index: 0, station: list[0], ticket, marks: {}, copies: copiesOf(list[0]) }];
  }
  const itemsPer = list.map((): TicketData["items"] => []);
  ticket.items.forEach((item, position) => {
    const dishId = dishIds[position];
    itemsPer[stationOfCategory(list, dishId === undefined ? undefined : categories.get(dishId))].push(item);
  });
  const subtotal = ticket.items.reduce((sum, item) => sum + item.lineTotal, 0);
  const routes: StationRoute[] = [];
  itemsPer.forEach((items, index) => {
    const empty = items.length === 0 && !(index === 0 && ticket.items.length === 0);
    if (empty) return;
    routes.push({
      index,
      station: list[index],
      ticket: { ...ticket, items },
      marks:
        routes.length > 0
          ? { station: list[index].name, withoutTotals: true }
          : { station: list[index].name, subtotal },
      copies: copiesOf(list[index]),
    });
  });
  return routes;
}
