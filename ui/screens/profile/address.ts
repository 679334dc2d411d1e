// Brazilian states and how free-text state names from the backend or postal services map to them.

export const BRAZIL_STATES: [string, string][] = [
  ["AC", "Acre"],
  ["AL", "Alagoas"],
  ["AP", "Amapá"],
  ["AM", "Amazonas"],
  ["BA", "Bahia"],
  ["CE", "Ceará"],
  ["DF", "Distrito Federal"],
  ["ES", "Espírito Santo"],
  ["GO", "Goiás"],
  ["MA", "Maranhão"],
  ["MT", "Mato Grosso"],
  ["MS", "Mato Grosso do Sul"],
  ["MG", "Minas Gerais"],
  ["PA", "Pará"],
  ["PB", "Paraíba"],
  ["PR", "Paraná"],
  ["PE", "Pernambuco"],
  ["PI", "Piauí"],
  ["RJ", "Rio de Janeiro"],
  ["RN", "Rio Grande do Norte"],
  ["RS", "Rio Grande do Sul"],
  ["RO", "Rondônia"],
  ["RR", "Roraima"],
  ["SC", "Santa Catarina"],
  ["SP", "São Paulo"],
  ["SE", "Sergipe"],
  ["TO", "Tocantins"],
];

const ABBREVIATIONS = new Set(BRAZIL_STATES.map(([uf]) => uf));

function normalizeStateText(text: string): string {
  return text
    .normalize("NFD")
    .replace(/\p{M}/gu, "")
    .toUpperCase()
    .replace(/[^A-Z -]/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

const BY_NAME = new Map(BRAZIL_STATES.map(([uf, name]) => [normalizeStateText(name), uf]));

/** The state's abbreviation for a typed or returned state, or "" when none fits. */
export function stateAbbreviation(text: string | null | undefined): string {
  const normalized = normalizeStateText(text ?? "");
  if (normalized.length === 2 && ABBREVIATIONS.has(normalized)) return normalized;
  const first = normalized.split(/[ -]/)[0];
  if (first.length === 2 && ABBREVIATIONS.has(first)) return first;
  return BY_NAME.get(normalized) ?? "";
}
