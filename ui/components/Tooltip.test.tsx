import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Button } from "./Button";
import { Hint, placeHint } from "./Tooltip";

function Row({ onClick = () => {} }: { onClick?: () => void }) {
  return (
    <>
      <Hint label="Detalhes">
        <Button aria-label="Detalhes do pedido" onClick={onClick}>
          ver
        </Button>
      </Hint>
      <button type="button">Depois</button>
    </>
  );
}

const trigger = () => screen.getByRole("button", { name: "Detalhes do pedido" });

describe("Hint", () => {
  afterEach(() => vi.useRealTimers());

  it("shows on keyboard focus, names the element's description, and goes with Esc or the focus", async () => {
    const user = userEvent.setup();
    render(<Row />);
    expect(screen.queryByRole("tooltip")).toBeNull();
    expect(trigger()).not.toHaveAttribute("aria-describedby");

    await user.tab();
    const tip = screen.getByRole("tooltip");
    expect(tip).toHaveTextContent("Detalhes");
    expect(trigger()).toHaveAttribute("aria-describedby", tip.id);
    expect(trigger()).toHaveAccessibleDescription("Detalhes");

    await user.keyboard("{Escape}");
    expect(screen.queryByRole("tooltip")).toBeNull();
    expect(trigger()).not.toHaveAttribute("aria-describedby");

    await user.tab({ shift: true });
    await user.tab();
    expect(screen.getByRole("tooltip")).toBeInTheDocument();
    await user.tab();
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("shows after a hover that stays, not for one that passes, and keeps the element's own handlers", () => {
    vi.useFakeTimers();
    const clicked = vi.fn();
    render(<Row onClick={clicked} />);

    fireEvent.pointerEnter(trigger(), { pointerType: "mouse" });
    fireEvent.pointerLeave(trigger(), { pointerType: "mouse" });
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole("tooltip")).toBeNull();

    fireEvent.pointerEnter(trigger(), { pointerType: "mouse" });
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByRole("tooltip")).toHaveTextContent("Detalhes");

    // Pressing the element hides the hint, and the focus that comes with the click shows none.
    fireEvent.pointerDown(trigger(), { pointerType: "mouse" });
    fireEvent.focus(trigger());
    fireEvent.pointerUp(trigger(), { pointerType: "mouse" });
    fireEvent.click(trigger());
    expect(screen.queryByRole("tooltip")).toBeNull();
    expect(clicked).toHaveBeenCalledTimes(1);
  });

  it("drops a pending hover when the row goes away", () => {
    vi.useFakeTimers();
    const { unmount } = render(<Row />);
    fireEvent.pointerEnter(trigger(), { pointerType: "mouse" });
    unmount();
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole("tooltip")).toBeNull();
  });
});

describe("placeHint", () => {
  const size = { width: 100, height: 30 };
  it.each([
    ["above, centred", { top: 200, bottom: 230, left: 300, width: 40 }, { top: 166, left: 270, side: "top" }],
    [
      "below when the top has no room",
      { top: 20, bottom: 50, left: 300, width: 40 },
      { top: 54, left: 270, side: "bottom" },
    ],
    [
      "kept inside the left edge",
      { top: 200, bottom: 230, left: 0, width: 20 },
      { top: 166, left: 8, side: "top" },
    ],
    [
      "kept inside the right edge",
      { top: 200, bottom: 230, left: 990, width: 30 },
      { top: 166, left: 892, side: "top" },
    ],
  ])("%s", (_name, rect, place) => {
    expect(placeHint(rect, size, 1000)).toEqual(place);
  });
});
