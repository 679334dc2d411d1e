// Clients that behave badly on purpose, each from a loopback address of its choosing (all of 127.0.0.0/8 is
// this machine): bare sockets for partial or endless requests, and plain HTTP calls for guessers.
import net from "node:net";
import http from "node:http";

/** A connected socket from localAddress; errors after the server closes it are expected and kept quiet. */
export function connectFrom(port, localAddress) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: "127.0.0.1", port, localAddress });
    socket.once("connect", () => {
      socket.removeListener("error", reject);
      socket.on("error", () => {});
      resolve(socket);
    });
    socket.once("error", reject);
  });
}

/** Everything the server sends on the socket, until it closes it. */
export function readUntilClosed(socket) {
  return new Promise((resolve) => {
    const chunks = [];
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.once("close", () => resolve(Buffer.concat(chunks).toString("latin1")));
  });
}

/** Writes while the server reads; stops quietly once it stopped reading or closed. */
export async function writeUntilRefused(socket, chunks) {
  for (const chunk of chunks) {
    if (socket.destroyed || !socket.writable) return;
    if (!socket.write(chunk)) {
      await new Promise((resolve) => {
        socket.once("drain", resolve);
        socket.once("close", resolve);
      });
    }
  }
}

/** One request on a fresh connection from localAddress: {status, headers, body}. */
export function requestFrom(url, { localAddress, method = "GET", headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers, localAddress, agent: false }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () =>
        resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }),
      );
    });
    req.on("error", reject);
    req.end(body);
  });
}
