import { setupServer } from "msw/node";
import { afterAll, afterEach, beforeAll } from "vitest";

/** One MSW server per test file; unhandled requests fail the test instead of reaching the network. */
export function startMockServer() {
  const server = setupServer();
  beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
  afterEach(() => server.resetHandlers());
  afterAll(() => server.close());
  return server;
}

export interface Captured {
  method: string;
  url: URL;
  headers: Headers;
  body: string;
}

/** Records the requests a handler saw. */
export function captureInto(list: Captured[]) {
  return async (request: Request): Promise<Captured> => {
    const captured = {
      method: request.method,
      url: new URL(request.url),
      headers: request.headers,
      body: await request.clone().text(),
    };
    list.push(captured);
    return captured;
  };
}
