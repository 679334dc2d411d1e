/*
 * Connects the page's bridge calls to the dispatcher. attach registers a reply-capable handler in
 * kBridgeWorld and injects the world and page scripts. handle checks the sender and parses the
 * call, stores the reply and JS context in pending_ under a fresh id, and invokes the command. The
 * dispatcher's callback posts the result to the mailbox, which delivers it on the default main
 * context; deliver then answers and forgets the entry. close drops undelivered results and
 * unanswered replies.
 */
#include "shell/webview/script_bridge.h"

#include <string>
#include <utility>

#include "base/glib_ptr.h"
#include "shell/bridge/bridge_call.h"
#include "shell/webview/bridge_script.h"

namespace kuvari::shell {
namespace {

constexpr const char* kHandlerName = "kuvari";

using reply_ptr = glib_ptr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using user_script_ptr = glib_ptr<WebKitUserScript, webkit_user_script_unref>;
using text_ptr = glib_ptr<char, g_free>;

// A success reaches the page as a JS string, which the page script parses as JSON; a failure
// rejects the page's promise with the error text.
void answer(WebKitScriptMessageReply* reply, JSCContext* context, const Result<std::string>& result) {
  if (!result) return webkit_script_message_reply_return_error_message(reply, result.error().c_str());
  gobject_ptr<JSCValue> value(jsc_value_new_string(context, result->c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

}  // namespace

// Holds its own references to the reply and the JS context, since both must live past the signal
// until the result arrives.
struct ScriptBridge::Pending {
  reply_ptr reply;
  gobject_ptr<JSCContext> context;
};

// nullptr selects the default main context, so deliver runs on the thread that iterates it. The
// mailbox is shared so that callbacks still held by the dispatcher post into a closed mailbox
// rather than a freed one.
ScriptBridge::ScriptBridge(const Dispatcher& dispatcher, std::function<bool()> trusted_sender)
    : dispatcher_(dispatcher),
      trusted_sender_(std::move(trusted_sender)),
      mailbox_(std::make_shared<MainLoopMailbox>(
          nullptr, [this](std::uint64_t id, Result<std::string> result) { deliver(id, result); })) {}

ScriptBridge::~ScriptBridge() {
  close();
}

void ScriptBridge::attach(WebKitUserContentManager* manager, const char* const* page_patterns) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, kBridgeWorld);
  g_signal_connect(manager, "script-message-with-reply-received::kuvari", G_CALLBACK(on_message), this);
  user_script_ptr world(webkit_user_script_new_for_world(kBridgeWorldScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld,
                                                         page_patterns, nullptr));
  webkit_user_content_manager_add_script(manager, world.get());
  user_script_ptr page(webkit_user_script_new(kBridgePageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, page_patterns, nullptr));
  webkit_user_content_manager_add_script(manager, page.get());
}

void ScriptBridge::close() {
  // Closing drops results still on their way; clearing pending_ releases replies that will never
  // be answered.
  mailbox_->close();
  pending_.clear();
}

gboolean ScriptBridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self) {
  static_cast<ScriptBridge*>(self)->handle(message, reply);
  // TRUE tells WebKit the message is handled and that the reply will be given, now or later.
  return TRUE;
}

void ScriptBridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
  JSCContext* context = jsc_value_get_context(message);
  // A rejected sender or a non-string message is answered at once with an error and never reaches
  // the dispatcher.
  if (!trusted_sender_() || !jsc_value_is_string(message)) {
    return answer(reply, context, fail("Origem não autorizada."));
  }
  const text_ptr text(jsc_value_to_string(message));
  auto call = parse_bridge_call(text.get());
  if (!call) return answer(reply, context, fail(call.error()));
  const std::uint64_t id = next_id_++;
  // The reply is referenced because the signal's reference ends when handle returns, while the
  // result may arrive later from another thread.
  pending_.emplace(id, Pending{reply_ptr(webkit_script_message_reply_ref(reply)), ref_gobject(context)});
  dispatcher_.invoke("main", call->command, std::move(call->args),
                     [mailbox = mailbox_, id](Result<std::string> result) { mailbox->post(id, std::move(result)); });
}

void ScriptBridge::deliver(std::uint64_t id, const Result<std::string>& result) {
  // extract removes the entry and returns it in one step; an id already answered, or cleared by
  // close, yields an empty node and nothing is sent.
  auto node = pending_.extract(id);
  if (!node.empty()) answer(node.mapped().reply.get(), node.mapped().context.get(), result);
}

}  // namespace kuvari::shell
