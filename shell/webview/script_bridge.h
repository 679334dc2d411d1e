#pragma once
// The page's window.kuvariBridge: script messages in, dispatcher replies out.
// WebKit and JavaScriptCore are touched on the main thread only: workers post
// their replies to a mailbox that the main loop empties. Once the bridge is
// closed, late replies are dropped.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "shell/bridge/dispatcher.h"
#include "shell/runtime/main_loop_mailbox.h"

namespace kuvari::shell {

class ScriptBridge {
 public:
  // `trusted_sender` says whether the page now shown may call native commands.
  ScriptBridge(const Dispatcher& dispatcher, std::function<bool()> trusted_sender);
  ~ScriptBridge();
  ScriptBridge(const ScriptBridge&) = delete;
  ScriptBridge& operator=(const ScriptBridge&) = delete;

  // Registers the "kuvari" handler in the bridge's own script world and
  // injects the bridge scripts into the top frame of pages matching
  // `page_patterns` (a null-terminated list); see bridge_script.h.
  void attach(WebKitUserContentManager* manager, const char* const* page_patterns);

  // Drops every unanswered call and every later reply. Main thread.
  void close();

 private:
  struct Pending;

  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle(JSCValue* message, WebKitScriptMessageReply* reply);
  void deliver(std::uint64_t id, const Result<std::string>& result);

  const Dispatcher& dispatcher_;
  std::function<bool()> trusted_sender_;
  std::shared_ptr<MainLoopMailbox> mailbox_;  // shared with replies in flight
  std::map<std::uint64_t, Pending> pending_;  // main thread only
  std::uint64_t next_id_ = 1;
};

}  // namespace kuvari::shell
