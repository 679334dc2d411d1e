#pragma once
// Scripts injected at document start into the app's top frame.
//
// Sender check: WebKit hands the message handler no frame, so the handler is
// registered in a script world of its own (kBridgeWorld) and only the world
// script below, injected into the top frame of the app's pages, can reach it.
// Page scripts, and scripts of any sub-frame, see no handler at all; the top
// page talks to the world script through DOM events on its own document, which
// no frame of another origin can reach.

namespace kuvari::shell {

inline constexpr const char* kBridgeWorld = "kuvari-bridge";

// Runs in kBridgeWorld: passes the page's calls to the handler and the
// replies back, as JSON text in both directions.
inline constexpr const char* kBridgeWorldScript = R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kuvari;
  if (!handler) return;
  const reply = (answer) =>
    document.dispatchEvent(new CustomEvent("kuvari-bridge-reply", { detail: JSON.stringify(answer) }));
  const messageOf = (e) => (e instanceof Error ? e.message : typeof e === "string" ? e : String(e));
  document.addEventListener("kuvari-bridge-call", (event) => {
    let call;
    try {
      call = JSON.parse(String(event.detail));
    } catch {
      return;
    }
    if (!call || typeof call.id !== "number") return;
    handler.postMessage(JSON.stringify({ cmd: String(call.cmd), args: call.args ?? {} })).then(
      (text) => reply({ id: call.id, ok: true, text: text ?? "" }),
      (e) => reply({ id: call.id, ok: false, message: messageOf(e) }));
  });
})();
)JS";

// Runs in the page's world: window.kuvariBridge.invoke(command, args) →
// Promise, and the link opener.
inline constexpr const char* kBridgePageScript = R"JS(
(() => {
  if (window.kuvariBridge) return;
  const waiting = new Map();
  let nextId = 1;
  document.addEventListener("kuvari-bridge-reply", (event) => {
    let answer;
    try {
      answer = JSON.parse(String(event.detail));
    } catch {
      return;
    }
    const call = answer && waiting.get(answer.id);
    if (!call) return;
    waiting.delete(answer.id);
    if (!answer.ok) return call.reject(new Error(answer.message));
    try {
      call.resolve(answer.text === "" ? null : JSON.parse(answer.text));
    } catch (e) {
      call.reject(e);
    }
  });
  const invoke = (command, args) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      waiting.set(id, { resolve, reject });
      const detail = JSON.stringify({ id, cmd: String(command), args: args ?? {} });
      document.dispatchEvent(new CustomEvent("kuvari-bridge-call", { detail }));
    });
  Object.defineProperty(window, "kuvariBridge", { value: Object.freeze({ invoke }), configurable: false });

  // Links that leave the app open in the system's handler.
  const external = /^(https?|mailto|tel):/i;
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link) return;
    const newWindow = link.target === "_blank" || event.ctrlKey || event.shiftKey;
    if (!newWindow || !external.test(link.href)) return;
    event.preventDefault();
    invoke("plugin:opener|open_url", { url: link.href }).catch((e) => console.error("[opener]", e));
  }, true);
})();
)JS";

}  // namespace kuvari::shell
