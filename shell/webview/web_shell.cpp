/*
 * Builds the shell's single GTK window around a WebKit view on the app's pages and runs the main
 * loop until that window is destroyed. run_web_shell keeps a Shell on its stack that owns the web
 * context, the script bridge and page recovery. Every signal handler gets a pointer to that Shell,
 * so it must outlive gtk_main. The window is built at once, or in automation mode only when the
 * driver's session asks for a view. Navigation stays on the app's pages, and the clipboard is the
 * only permission that can be granted.
 */
#include "shell/webview/web_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "base/glib_ptr.h"
#include "shell/app/app_pages.h"
#include "shell/app/content_security_policy.h"
#include "shell/app/external_links.h"
#include "shell/build_settings.h"
#include "shell/webview/asset_scheme.h"
#include "shell/webview/audio_output.h"
#include "shell/webview/brand_cover.h"
#include "shell/webview/memory_profile.h"
#include "shell/webview/page_recovery.h"
#include "shell/webview/script_bridge.h"

namespace kuvari::shell {
namespace {

constexpr const char* kEntryUri = "kuvari://app/index.html";

using user_script_ptr = glib_ptr<WebKitUserScript, webkit_user_script_unref>;
using app_info_ptr = glib_ptr<WebKitApplicationInfo, webkit_application_info_unref>;

// Only the app's own page may call native commands or read the clipboard.
// Which frame sent a message is settled by the bridge's script world
// (bridge_script.h); this check covers the page the view shows.
bool shows_app_page(const ShellOptions& options, WebKitWebView* view) {
  // view is null until make_window runs (in automation mode, until the driver asks for a view), so
  // the bridge refuses commands then.
  const char* uri = view == nullptr ? nullptr : webkit_web_view_get_uri(view);
  return uri != nullptr && is_app_page(uri, options.dev_server);
}

// URL patterns of the app's pages, for the scripts injected into them.
struct PagePatterns {
  // list holds pointers into dev, so dev must stay declared before list. Without the dev server,
  // the second entry is null and ends the list after one pattern.
  explicit PagePatterns(const ShellOptions& options)
      : dev(std::string(settings::kDevServerUrl) + "/*"),
        list{"kuvari://app/*", options.dev_server ? dev.c_str() : nullptr, nullptr} {}
  std::string dev;
  const char* list[3];
};

struct Shell {
  // The lambda reads options and view when it is called, not when it is built, so it sees the view
  // that make_window sets later. options is declared before bridge, so it is initialised first.
  Shell(const ShellOptions& shell_options, const Dispatcher& dispatcher)
      : options(shell_options),
        app_pages(shell_options),
        bridge(dispatcher, [this] { return shows_app_page(options, view); }) {}

  const ShellOptions& options;
  const PagePatterns app_pages;
  ScriptBridge bridge;
  PageRecovery recovery;
  gobject_ptr<WebKitWebContext> context{new_single_page_context()};
  GtkWidget* window = nullptr;  // owned by GTK until destroyed
  WebKitWebView* view = nullptr;
};

std::string entry_uri(const ShellOptions& options) {
  return options.dev_server ? std::string(settings::kDevServerUrl) + "/" : kEntryUri;
}

// Links that open a new window go to the system's handler; no frame leaves
// the app's own pages.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  // Returning FALSE leaves response decisions to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // New-window actions are always ignored here; an external link is only handed to the system.
  // Other navigations go ahead only if may_navigate_to accepts them, and are ignored otherwise.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    if (uri != nullptr && is_external_link(uri)) (void)open_external(uri);
  } else if (uri != nullptr && may_navigate_to(uri, static_cast<Shell*>(data)->options.dev_server)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Clipboard reads for the app's own page only; every other permission
// (location, notifications, camera, microphone…) is refused.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  const auto* shell = static_cast<Shell*>(data);
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) && shows_app_page(shell->options, view))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

void add_runtime_config(WebKitUserContentManager* manager, const Shell& shell) {
  const std::string& platform_url = shell.options.platform_url;
  // With no override, no window.kuvariRuntimeConfig is defined at all.
  if (platform_url.empty()) return;
  // Serialising through Json quotes the URL into a JavaScript object literal. Both keys get the
  // same address.
  const Json config{{"apiBaseUrl", platform_url}, {"hostedServiceUrl", platform_url}};
  const std::string script = "window.kuvariRuntimeConfig = Object.freeze(" + config.dump() + ");";
  // Injected at document start into the top frame of the app's pages only, so the frozen config
  // exists before any page script runs.
  user_script_ptr runtime(webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, shell.app_pages.list,
                                                 nullptr));
  webkit_user_content_manager_add_script(manager, runtime.get());
}

WebKitWebView* make_view(Shell& shell, WebKitWebContext* context, bool automation) {
  gobject_ptr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  add_runtime_config(manager.get(), shell);
  shell.bridge.attach(manager.get(), shell.app_pages.list);
  // The dev server's pages get no default content security policy, and the empty string is passed
  // as null.
  const std::string policy =
      shell.options.dev_server ? std::string() : content_security_policy(settings::kHostedAuthDomain);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            manager.get(), "is-controlled-by-automation", automation ? TRUE : FALSE,
                                            "default-content-security-policy",
                                            policy.empty() ? nullptr : policy.c_str(), nullptr));
  WebKitSettings* view_settings = webkit_web_view_get_settings(view);
  // Developer tools are off under automation, and also whenever the build disallows automation.
  webkit_settings_set_enable_developer_extras(view_settings, !automation && settings::kAutomationAllowed);
  webkit_settings_set_javascript_can_access_clipboard(view_settings, TRUE);
  tune_settings_for_single_page_app(view_settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &shell);
  return view;
}

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->window = nullptr;
  shell->view = nullptr;
  gtk_main_quit();
}

// The window carries the page's title (the page names its screen and, while the
// window is in the background, the pending orders), as a browser tab would.
void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer window) {
  const char* title = webkit_web_view_get_title(view);
  // A null or empty title falls back to the app's name.
  gtk_window_set_title(GTK_WINDOW(window), title != nullptr && *title != '\0' ? title : "Kuvari Adm");
}

void make_window(Shell& shell, WebKitWebContext* context, bool automation) {
  // The view is made first because cover_until_loaded and recovery.watch both need it.
  shell.view = make_view(shell, context, automation);
  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(shell.window, "main");
  gtk_window_set_title(GTK_WINDOW(shell.window), "Kuvari Adm");
  gtk_window_set_default_size(GTK_WINDOW(shell.window), 1280, 800);
  gtk_window_set_resizable(GTK_WINDOW(shell.window), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(shell.window), TRUE);
  gtk_container_add(GTK_CONTAINER(shell.window), cover_until_loaded(shell.view));
  g_signal_connect(shell.window, "destroy", G_CALLBACK(on_window_destroyed), &shell);
  shell.recovery.watch(shell.view, shell.window, entry_uri(shell.options),
                       [&shell](const char* uri) { return is_app_page(uri, shell.options.dev_server); });
  // A page's window.close() destroys the window, which in turn ends the main loop through
  // on_window_destroyed.
  g_signal_connect_swapped(shell.view, "close", G_CALLBACK(gtk_widget_destroy), shell.window);
  // Connected to the window object, so the handler is dropped once the window is finalised.
  g_signal_connect_object(shell.view, "notify::title", G_CALLBACK(on_title_changed), shell.window, GConnectFlags(0));
  gtk_widget_show_all(shell.window);
  gtk_window_present(GTK_WINDOW(shell.window));
  // The first load starts only after every handler is connected, so policy, permission and
  // recovery handlers all see it.
  webkit_web_view_load_uri(shell.view, entry_uri(shell.options).c_str());
}

// In automation mode the driver asks for the view; the window is built then.
WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  // A second create-web-view request gets the same view, so there is at most one window.
  if (shell->view == nullptr) make_window(*shell, shell->context.get(), true);
  return shell->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  app_info_ptr info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "kuvari-adm");
  webkit_application_info_set_version(info.get(), 0, 0, 1);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_automation_view), data);
}

}  // namespace

int run_web_shell(const ShellOptions& options, const Dispatcher& dispatcher) {
  // With no display, nothing is built and the exit status is 1.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running Kuvari Adm: no display available\n");
    return 1;
  }
  keep_audio_off_jack();
  Shell shell(options, dispatcher);
  WebKitWebContext* context = shell.context.get();
  register_asset_scheme(context);
  tune_context_for_single_page_app(context);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  } else {
    make_window(shell, context, false);
  }
  // Blocks until on_window_destroyed calls gtk_main_quit; in automation mode the window exists
  // only once a session has asked for it.
  gtk_main();
  // Commands may still be running: their replies have nowhere to go.
  shell.bridge.close();
  return 0;
}

}  // namespace kuvari::shell
