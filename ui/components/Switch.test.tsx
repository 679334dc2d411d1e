import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { Switch } from "./Switch";

function Labelled({
  disabled = false,
  onChange = () => {},
}: {
  disabled?: boolean;
  onChange?: (on: boolean) => void;
}) {
  const [on, setOn] = useState(false);
  return (
    <label htmlFor="pause" className="flex">
      <Switch
        id="pause"
        checked={on}
        disabled={disabled}
        onCheckedChange={(next) => {
          onChange(next);
          setOn(next);
        }}
      />
      Pausar hoje
    </label>
  );
}

describe("Switch", () => {
  it("is a switch named by its label that turns on and off by click, label, Space and Enter", async () => {
    const user = userEvent.setup();
    const changes = vi.fn();
    render(<Labelled onChange={changes} />);
    const toggle = screen.getByRole("switch", { name: "Pausar hoje" });
    expect(toggle).toHaveAttribute("aria-checked", "false");

    await user.click(toggle);
    expect(toggle).toHaveAttribute("aria-checked", "true");
    expect(toggle).toHaveAttribute("data-state", "checked");
    await user.click(screen.getByText("Pausar hoje"));
    expect(toggle).toHaveAttribute("aria-checked", "false");
    toggle.focus();
    await user.keyboard(" ");
    await user.keyboard("{Enter}");
    expect(changes.mock.calls).toEqual([[true], [false], [true], [false]]);
    // A switch is never a form's submit button.
    expect(toggle).toHaveAttribute("type", "button");
  });

  it("does nothing while disabled", async () => {
    const user = userEvent.setup();
    const changes = vi.fn();
    render(<Labelled disabled onChange={changes} />);
    await user.click(screen.getByRole("switch", { name: "Pausar hoje" }));
    expect(changes).not.toHaveBeenCalled();
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "false");
  });

  it("lets a caller's click handler veto the change", async () => {
    const user = userEvent.setup();
    const changes = vi.fn();
    render(
      <Switch
        checked
        aria-label="No Cardápio"
        onClick={(e) => e.preventDefault()}
        onCheckedChange={changes}
      />,
    );
    await user.click(screen.getByRole("switch", { name: "No Cardápio" }));
    expect(changes).not.toHaveBeenCalled();
  });
});
