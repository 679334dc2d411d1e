#pragma once
// Scripts injected at document start into the app's top frame.

namespace kuvari::shell {

// window.kuvariBridge.invoke(command, args) → Promise, and the link opener.
inline constexpr const char* kBridgeScript = R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kuvari;
  if (!handler || window.kuvariBridge) return;
  const toError = (e) => (e instanceof Error ? e : new Error(typeof e === "string" ? e : String(e)));
  const invoke = (command, args) =>
    handler.postMessage(JSON.stringify({ cmd: String(command), args: args ?? {} })).then(
      (text) => (text === undefined || text === null || text === "" ? null : JSON.parse(text)),
      (e) => { throw toError(e); });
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
