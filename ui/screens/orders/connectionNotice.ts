// A board that keeps its list while the polls fail must say so: after two failed polls in a row a
// notice tells since when, or that the session ended.

import { ApiError, SESSION_EXPIRED_MESSAGE } from "../../api/request";

export interface PollFailures {
  count: number;
  since: Date | null;
  sessionEnded: boolean;
}

export const NO_FAILURES: PollFailures = { count: 0, since: null, sessionEnded: false };
const NOTICE_AFTER = 2;

export function noteFailure(previous: PollFailures, error: unknown, now: Date): PollFailures {
  return {
    count: previous.count + 1,
    since: previous.since ?? now,
    sessionEnded: error instanceof ApiError && error.status === 401,
  };
}

const clock = (at: Date) =>
  `${String(at.getHours()).padStart(2, "0")}:${String(at.getMinutes()).padStart(2, "0")}`;

export function connectionNoticeOf(failures: PollFailures): string | null {
  if (failures.count < NOTICE_AFTER || failures.since === null) return null;
  if (failures.sessionEnded) return SESSION_EXPIRED_MESSAGE;
  return `Sem conexão com o servidor desde ${clock(failures.since)} — tentando de novo`;
}
