import {
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type FocusEvent,
  type PointerEvent,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { Slot } from "radix-ui";

const DELAY_MS = 300;
const GAP_PX = 4;
const MARGIN_PX = 8;

/** Where a tooltip of `size` goes by its trigger: above it, or below when there is no room above. */
export function placeHint(
  trigger: { top: number; bottom: number; left: number; width: number },
  size: { width: number; height: number },
  viewportWidth: number,
): { top: number; left: number; side: "top" | "bottom" } {
  const above = trigger.top - GAP_PX - size.height;
  const side = above >= MARGIN_PX ? "top" : "bottom";
  const centred = trigger.left + trigger.width / 2 - size.width / 2;
  const left = Math.max(MARGIN_PX, Math.min(centred, viewportWidth - MARGIN_PX - size.width));
  return { top: side === "top" ? above : trigger.bottom + GAP_PX, left, side };
}

function HintContent({ id, label, trigger }: { id: string; label: ReactNode; trigger: HTMLElement }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const box = ref.current;
    if (!box) return;
    const place = placeHint(trigger.getBoundingClientRect(), box.getBoundingClientRect(), window.innerWidth);
    box.style.top = `${place.top}px`;
    box.style.left = `${place.left}px`;
    box.dataset.side = place.side;
    box.style.visibility = "visible";
  });
  return createPortal(
    <div
      ref={ref}
      id={id}
      role="tooltip"
      data-slot="tooltip-content"
      style={{ position: "fixed", top: 0, left: 0, visibility: "hidden" }}
      className="pointer-events-none z-50 max-w-xs rounded-md bg-slate-900 px-2.5 py-1.5 text-xs text-white shadow"
    >
      {label}
    </div>,
    document.body,
  );
}

/**
 * A hint shown over one element: after a short hover, or at once when the element gets the keyboard
 * focus; the element names it with `aria-describedby` while it shows. Rows of long lists carry one
 * each, so until it shows it costs the element a few handlers and nothing else.
 */
export function Hint({ label, children }: { label: ReactNode; children: ReactNode }) {
  const id = useId();
  const [trigger, setTrigger] = useState<HTMLElement | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const pressed = useRef(false);

  const cancel = () => {
    clearTimeout(timer.current);
    timer.current = undefined;
  };
  const hide = () => {
    cancel();
    setTrigger(null);
  };
  useEffect(() => cancel, []);
  useEffect(() => {
    if (!trigger) return;
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && setTrigger(null);
    const onScroll = () => setTrigger(null);
    document.addEventListener("keydown", onKey);
    window.addEventListener("scroll", onScroll, { capture: true, passive: true });
    return () => {
      document.removeEventListener("keydown", onKey);
      window.removeEventListener("scroll", onScroll, { capture: true });
    };
  }, [trigger]);

  return (
    <>
      <Slot.Root
        aria-describedby={trigger ? id : undefined}
        data-hint={trigger ? "open" : undefined}
        onPointerEnter={(event: PointerEvent<HTMLElement>) => {
          if (event.pointerType === "touch") return;
          const element = event.currentTarget;
          cancel();
          timer.current = setTimeout(() => setTrigger(element), DELAY_MS);
        }}
        onPointerLeave={hide}
        onPointerDown={() => {
          pressed.current = true;
          hide();
        }}
        onPointerUp={() => {
          pressed.current = false;
        }}
        onFocus={(event: FocusEvent<HTMLElement>) => {
          // A focus that came with a click shows nothing: the pointer already chose the element.
          if (!pressed.current) setTrigger(event.currentTarget);
        }}
        onBlur={() => {
          pressed.current = false;
          hide();
        }}
      >
        {children}
      </Slot.Root>
      {trigger && <HintContent id={id} label={label} trigger={trigger} />}
    </>
  );
}
