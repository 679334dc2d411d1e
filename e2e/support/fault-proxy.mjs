// An HTTP proxy between the real app and the local platform that loses what a flaky network loses:
// the answer to a request the platform carried out, or the request itself. The web view's requests
// cannot be intercepted the way a browser's can, so the desktop suites put their faults here.
//   const proxy = await startFaultProxy(platform.url);   // give the app proxy.url
//   proxy.failNext("POST", /\/orders$/, "lose-answer");  // or "refuse"
//   proxy.seen("POST", /\/orders$/)                      // requests that reached the proxy
import http from "node:http";

export async function startFaultProxy(targetUrl) {
  const target = new URL(targetUrl);
  const faults = [];
  const requests = [];
  const matches = (rule, req) => rule.method === req.method && rule.path.test(req.url.split("?")[0]);

  const server = http.createServer((req, res) => {
    const seen = { method: req.method, url: req.url, headers: req.headers, status: null };
    requests.push(seen);
    const index = faults.findIndex((rule) => matches(rule, req));
    const fault = index < 0 ? null : faults.splice(index, 1)[0].kind;
    if (fault === "refuse") return req.socket.destroy();
    const upstream = http.request(
      {
        host: target.hostname,
        port: target.port,
        method: req.method,
        path: req.url,
        // The platform answers only to its own address.
        headers: { ...req.headers, host: target.host },
        agent: false,
      },
      (answer) => {
        seen.status = answer.statusCode;
        if (fault !== "lose-answer") {
          res.writeHead(answer.statusCode, answer.headers);
          return answer.pipe(res);
        }
        // The platform has done the work; the answer never reaches the app.
        answer.resume();
        answer.on("end", () => req.socket.destroy());
      },
    );
    upstream.on("error", () => req.socket.destroy());
    req.pipe(upstream);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const sockets = new Set();
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    /** The next request with this method whose path matches `path` meets `kind`. */
    failNext(method, path, kind) {
      faults.push({ method, path, kind });
    },
    seen: (method, path) => requests.filter((req) => matches({ method, path }, req)).length,
    /** What reached the proxy: method, url, headers and the platform's status (null if none). */
    requests: (method, path) => requests.filter((req) => matches({ method, path }, req)),
    stop() {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
