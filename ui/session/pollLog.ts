// What the app's log keeps of a polling loop: the first failure (and a failure whose message
// changed), then the recovery with the number of failed runs in between. A loop failing every
// few seconds during an outage writes two lines, not hundreds.

import { logToApp, type LogLevel } from "../native/appLog";

type Sink = (tag: string, message: string, level: LogLevel) => void;

export interface PollLog {
  failed(message: string): void;
  succeeded(): void;
}

export function createPollLog(what: string, sink: Sink = logToApp): PollLog {
  let failures = 0;
  let lastMessage: string | null = null;
  return {
    failed(message) {
      failures += 1;
      if (message === lastMessage) return;
      lastMessage = message;
      sink("poll", `${what}: falha (${failures}ª seguida): ${message}`, "warn");
    },
    succeeded() {
      if (failures === 0) return;
      sink("poll", `${what}: voltou a responder após ${failures} falha(s)`, "info");
      failures = 0;
      lastMessage = null;
    },
  };
}
