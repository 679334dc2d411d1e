import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AddonEditor } from "./AddonEditor";
import { ChoiceEditor } from "./ChoiceEditor";
import {
  newChoiceGroup,
  newIngredient,
  type EditAddonGroup,
  type EditChoiceGroup,
  type EditIngredient,
} from "./draft";
import { IngredientEditor } from "./IngredientEditor";
import { keptIngredients } from "./ingredientMarks";

vi.mock("../../api/media", () => ({ uploadImage: vi.fn(), discardUploads: vi.fn(async () => undefined) }));
vi.mock("../../session/RestaurantProfileProvider", () => ({
  useRestaurantProfile: () => ({ restaurantId: "r1", profile: { timezone: "America/Sao_Paulo" } }),
}));

afterEach(() => vi.clearAllMocks());

/** Renders an editor over state that the test can read back. */
function harness<T>(initial: T, view: (value: T, set: (next: T) => void) => ReactNode) {
  const seen: { current: T } = { current: initial };
  function Host() {
    const [value, setValue] = useState(initial);
    seen.current = value;
    return <>{view(value, setValue)}</>;
  }
  render(<Host />);
  return seen;
}

describe("add-on editor limits", () => {
  it("refuses a third item in a group of maximum 2 until the maximum is raised to 3", async () => {
    const user = userEvent.setup();
    const state = harness<EditAddonGroup[]>([], (groups, set) => (
      <AddonEditor groups={groups} onChange={set} />
    ));
    await user.click(screen.getByRole("button", { name: "Adicionar grupo" }));
    await user.click(screen.getByRole("button", { name: "Adicionar item" }));
    const alert = screen.getByRole("alertdialog", { name: "Limites inválidos" });
    expect(alert).toHaveTextContent(
      "No grupo de adicionais, não há espaço no máximo do grupo (2) para um novo item. Aumente o máximo do grupo antes de adicionar.",
    );
    await user.click(within(alert).getByRole("button", { name: "Entendi" }));
    expect(state.current[0]!.options).toHaveLength(2);

    fireEvent.change(screen.getByLabelText("Máx. do grupo"), { target: { value: "3" } });
    fireEvent.blur(screen.getByLabelText("Máx. do grupo"));
    await user.click(screen.getByRole("button", { name: "Adicionar item" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(state.current[0]!.options).toHaveLength(3);
  });

  it("puts a refused item maximum back to the stored value and keeps steppers in range", async () => {
    const user = userEvent.setup();
    const state = harness<EditAddonGroup[]>([], (groups, set) => (
      <AddonEditor groups={groups} onChange={set} />
    ));
    await user.click(screen.getByRole("button", { name: "Adicionar grupo" }));
    await user.type(screen.getByLabelText("Título do grupo"), "Molhos");
    const itemMax = screen.getAllByLabelText("Máximo")[0]!;
    fireEvent.change(itemMax, { target: { value: "2" } });
    expect(screen.queryByRole("alertdialog")).toBeNull();
    fireEvent.blur(itemMax);
    expect(screen.getByRole("alertdialog", { name: "Limites inválidos" })).toHaveTextContent(
      'No grupo "Molhos", a soma dos máximos dos itens (3) não pode ser maior que o máximo do grupo (2).',
    );
    expect(itemMax).toHaveValue(1);
    expect(state.current[0]!.options[0]!.maxSelect).toBe(1);

    expect(screen.getByLabelText("Mín. do grupo")).toHaveAttribute("max", "2");
    expect(screen.getByLabelText("Máx. do grupo")).toHaveAttribute("min", "1");
    expect(screen.getAllByLabelText("Mínimo")[0]).toHaveAttribute("max", "1");
    expect(itemMax).toHaveAttribute("max", "99");
  });
});

describe("choice editor", () => {
  it("keeps exactly one default and never removes the only option", async () => {
    const user = userEvent.setup();
    const state = harness<EditChoiceGroup[]>([newChoiceGroup()], (groups, set) => (
      <ChoiceEditor groups={groups} onChange={set} />
    ));
    const radios = screen.getAllByRole("radio");
    expect(radios[0]).toBeChecked();
    await user.click(radios[1]!);
    expect(state.current[0]!.options.map((option) => option.isDefault)).toEqual([false, true]);

    await user.click(screen.getAllByRole("button", { name: "Remover opção" })[1]!);
    expect(state.current[0]!.options.map((option) => option.isDefault)).toEqual([true]);
    expect(screen.getByRole("button", { name: "Remover opção" })).toBeDisabled();

    await user.click(screen.getByRole("button", { name: "Adicionar opção" }));
    expect(state.current[0]!.options.map((option) => option.isDefault)).toEqual([true, false]);
  });
});

describe("ingredient editor", () => {
  it("marks selected rows for removal, counts what stays and undoes the marks", async () => {
    const user = userEvent.setup();
    const start: EditIngredient[] = [
      { ...newIngredient(), name: "Pão" },
      { ...newIngredient(), name: "Bacon", mandatory: false, adicional: true },
      { ...newIngredient(), name: "Queijo" },
    ];
    const state = harness({ list: start, marked: new Set<string>() as ReadonlySet<string> }, (value, set) => (
      <IngredientEditor
        ingredients={value.list}
        onChange={(list) => set({ ...value, list })}
        marked={value.marked}
        onMarkedChange={(marked) => set({ ...value, marked })}
      />
    ));
    expect(screen.getByText("3 Itens totais")).toBeInTheDocument();
    expect(screen.getByText("2 Obrigatórios")).toBeInTheDocument();
    expect(screen.getByText("1 Adicionais")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Remover" })).toBeDisabled();
    expect(screen.queryByRole("button", { name: "Desfazer" })).toBeNull();

    const rows = screen.getAllByRole("checkbox", { name: "Select row" });
    await user.click(rows[0]!);
    await user.click(rows[1]!);
    await user.click(screen.getByRole("button", { name: "Remover" }));
    expect(screen.getByText("1 Itens totais")).toBeInTheDocument();
    expect(screen.getByText("2 remoção(ões) ao salvar")).toBeInTheDocument();
    expect(keptIngredients(state.current.list, state.current.marked).map((entry) => entry.name)).toEqual([
      "Queijo",
    ]);
    expect(screen.getAllByRole("checkbox", { name: "Select row" })[0]).not.toBeChecked();

    // "Desfazer" with a selection unmarks only the selected rows.
    await user.click(screen.getAllByRole("checkbox", { name: "Select row" })[1]!);
    await user.click(screen.getByRole("button", { name: "Desfazer" }));
    expect(keptIngredients(state.current.list, state.current.marked).map((entry) => entry.name)).toEqual([
      "Bacon",
      "Queijo",
    ]);
    // The row's own button toggles its mark.
    await user.click(screen.getByRole("button", { name: "Desfazer remoção" }));
    expect(screen.queryByText(/remoção\(ões\)/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Desfazer" })).toBeNull();
  });
});
