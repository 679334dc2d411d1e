// The harness's own HTTP calls to the platform, each on a fresh connection. A kept-alive
// connection that sat idle for about the platform's keep-alive limit (5 s) can be closed by the
// platform just as the next request goes out on it; on a loaded machine the client's own idle
// timer fires late, and that request fails with "fetch failed".
export function harnessFetch(url, init = {}) {
  const headers = new Headers(init.headers);
  headers.set("connection", "close");
  return fetch(url, { ...init, headers });
}
