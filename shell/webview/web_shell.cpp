#include "shell/webview/web_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>

#include "shell/app/content_security_policy.h"
#include "shell/app/external_links.h"
#include "shell/assets/asset_table.h"
#include "shell/build_settings.h"
#include "shell/webview/bridge_script.h"

namespace kuvari::shell {
namespace {

constexpr const char* kScheme = "kuvari";
constexpr const char* kAppOrigin = "kuvari://app";
constexpr const char* kEntryUri = "kuvari://app/index.html";
constexpr const char* kHandlerName = "kuvari";

struct Shell {
  const ShellOptions* options = nullptr;
  const Dispatcher* dispatcher = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
};

std::string entry_uri(const ShellOptions& options) {
  return options.dev_server ? std::string(settings::kDevServerUrl) + "/" : kEntryUri;
}

// ---- in-memory asset server ------------------------------------------------

void answer_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* host_uri = webkit_uri_scheme_request_get_uri(request);
  if (!g_str_has_prefix(host_uri, "kuvari://app/") && g_strcmp0(host_uri, kAppOrigin) != 0)
    return answer_not_found(request);
  const EmbeddedAsset* asset = find_asset(embedded_assets(), webkit_uri_scheme_request_get_path(request));
  if (asset == nullptr) return answer_not_found(request);
  auto content = decompress_asset(*asset);
  if (!content) return answer_not_found(request);
  auto* bytes_holder = new std::string(std::move(*content));
  GBytes* bytes = g_bytes_new_with_free_func(
      bytes_holder->data(), bytes_holder->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
      bytes_holder);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  std::string mime(asset->mime);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// ---- command bridge --------------------------------------------------------

struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  Result<Json> result = fail("");
};

gboolean deliver_reply(gpointer data) {
  std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
  if (pending->result) {
    std::string text = pending->result->dump();
    JSCValue* value = jsc_value_new_string(pending->context, text.c_str());
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(pending->reply, pending->result.error().c_str());
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  return G_SOURCE_REMOVE;
}

// Only the app's own page may call native commands.
bool trusted_sender(const Shell& shell) {
  const char* uri = webkit_web_view_get_uri(shell.view);
  if (uri == nullptr) return false;
  if (g_str_has_prefix(uri, "kuvari://app/")) return true;
  return shell.options->dev_server && g_str_has_prefix(uri, (std::string(settings::kDevServerUrl) + "/").c_str());
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
  if (!trusted_sender(*shell) || !jsc_value_is_string(message)) {
    pending->result = fail("Origem não autorizada.");
    deliver_reply(pending);
    return TRUE;
  }
  char* text = jsc_value_to_string(message);
  Json call = Json::parse(text, nullptr, false);
  g_free(text);
  if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string()) {
    pending->result = fail("Chamada inválida.");
    deliver_reply(pending);
    return TRUE;
  }
  Json args = call.contains("args") ? call["args"] : Json::object();
  shell->dispatcher->invoke("main", call["cmd"].get<std::string>(), std::move(args), [pending](Result<Json> result) {
    pending->result = std::move(result);
    g_main_context_invoke(nullptr, deliver_reply, pending);
  });
  return TRUE;
}

// ---- navigation ------------------------------------------------------------

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && is_external_link(uri)) (void)open_external(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// ---- window ----------------------------------------------------------------

WebKitUserContentManager* make_content_manager(Shell& shell) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::kuvari", G_CALLBACK(on_bridge_message), &shell);
  if (!shell.options->platform_url.empty()) {
    Json config{{"apiBaseUrl", shell.options->platform_url}, {"hostedServiceUrl", shell.options->platform_url}};
    std::string script = "window.kuvariRuntimeConfig = Object.freeze(" + config.dump() + ");";
    WebKitUserScript* runtime = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, runtime);
    webkit_user_script_unref(runtime);
  }
  WebKitUserScript* bridge = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, bridge);
  webkit_user_script_unref(bridge);
  return manager;
}

WebKitWebView* make_view(Shell& shell, WebKitWebContext* context, bool automation) {
  WebKitUserContentManager* manager = make_content_manager(shell);
  std::string policy = shell.options->dev_server ? std::string() : content_security_policy(settings::kHostedAuthDomain);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            manager, "is-controlled-by-automation", automation ? TRUE : FALSE,
                                            "default-content-security-policy",
                                            policy.empty() ? nullptr : policy.c_str(), nullptr));
  g_object_unref(manager);
  WebKitSettings* view_settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(view_settings, !automation && settings::kAutomationAllowed);
  webkit_settings_set_javascript_can_access_clipboard(view_settings, TRUE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  return view;
}

void make_window(Shell& shell, WebKitWebContext* context, bool automation) {
  shell.view = make_view(shell, context, automation);
  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(shell.window, "main");
  gtk_window_set_title(GTK_WINDOW(shell.window), "Kuvari Adm");
  gtk_window_set_default_size(GTK_WINDOW(shell.window), 1280, 800);
  gtk_window_set_resizable(GTK_WINDOW(shell.window), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(shell.window), TRUE);
  gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
  g_signal_connect(shell.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect_swapped(shell.view, "close", G_CALLBACK(gtk_widget_destroy), shell.window);
  gtk_widget_show_all(shell.window);
  gtk_window_present(GTK_WINDOW(shell.window));
  webkit_web_view_load_uri(shell.view, entry_uri(*shell.options).c_str());
}

// ---- automation ------------------------------------------------------------

WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->view == nullptr) make_window(*shell, webkit_web_context_get_default(), true);
  return shell->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "kuvari-adm");
  webkit_application_info_set_version(info, 0, 0, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_automation_view), data);
}

}  // namespace

int run_web_shell(const ShellOptions& options, const Dispatcher& dispatcher) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running Kuvari Adm: no display available\n");
    return 1;
  }
  Shell shell{&options, &dispatcher};
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kScheme, serve_asset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  } else {
    make_window(shell, context, false);
  }
  gtk_main();
  return 0;
}

}  // namespace kuvari::shell
