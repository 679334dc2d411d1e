import { describe, expect, it } from "vitest";
import type { Customer } from "../../api/types";
import { MAX_MATCHES, searchCustomers } from "./customerSearch";
import { customer } from "./testing/fixtures";

const person = (name: string, whatsapp: string): Customer => ({ ...customer, name, whatsapp });

const list = [
  person(" Maria Silva ", "(81) 98888-7777"),
  person("João Souza", "(81) 3333-4444"),
  person("Mariana Lima", "(11) 91234-5678"),
];

const names = (found: Customer[]) => found.map((entry) => entry.name.trim());

describe("customer search", () => {
  it.each([
    ["a blank query keeps everyone", "  ", ["Maria Silva", "João Souza", "Mariana Lima"]],
    ["part of the name, any case", "MARI", ["Maria Silva", "Mariana Lima"]],
    ["without the accent", "joao", ["João Souza"]],
    ["with an accent the name lacks", "mariána", ["Mariana Lima"]],
    ["a later word of the name", "lima", ["Mariana Lima"]],
    ["digits of the phone", "3333", ["João Souza"]],
    ["the phone as written with its mask", "(81) 9888", ["Maria Silva"]],
    ["the phone with the country code", "+55 11 91234", ["Mariana Lima"]],
    ["the area code alone", "81", ["Maria Silva", "João Souza"]],
    ["digits mixed with letters search the name only", "Maria 81", []],
    ["nothing that fits", "Pedro", []],
  ])("%s", (_case, query, expected) => {
    expect(names(searchCustomers(list, query))).toEqual(expected);
  });

  it("keeps the first matches of a long list, in list order", () => {
    const many = Array.from({ length: MAX_MATCHES + 3 }, (_, at) => person(`Ana ${at}`, `(81) 9000-00${at}`));
    expect(names(searchCustomers(many, "ana"))).toEqual(
      many.slice(0, MAX_MATCHES).map((entry) => entry.name),
    );
  });
});
