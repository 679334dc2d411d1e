// The short beep that announces new orders.

type AudioContextClass = typeof AudioContext;

function audioContextClass(): AudioContextClass | null {
  if (typeof window === "undefined") return null;
  const scope = window as unknown as {
    AudioContext?: AudioContextClass;
    webkitAudioContext?: AudioContextClass;
  };
  return scope.AudioContext ?? scope.webkitAudioContext ?? null;
}

/** 880 Hz for 0.4 s, decaying from 0.08; failures (no audio device) are only logged. */
export function playNewOrderTone(): void {
  try {
    const Context = audioContextClass();
    if (!Context) throw new Error("Web Audio unavailable");
    const context = new Context();
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    const start = context.currentTime;
    oscillator.type = "sine";
    oscillator.frequency.setValueAtTime(880, start);
    gain.gain.setValueAtTime(0.08, start);
    gain.gain.exponentialRampToValueAtTime(0.0001, start + 0.35);
    oscillator.connect(gain);
    gain.connect(context.destination);
    oscillator.start(start);
    oscillator.stop(start + 0.4);
    setTimeout(() => {
      context.close().catch(() => undefined);
    }, 500);
  } catch (error) {
    console.warn("[orders] new-order tone failed:", error);
  }
}
