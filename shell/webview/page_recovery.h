#pragma once
// When the page's web process dies (a crash, the system's memory limit), or a
// script replaces the window's document with one that is not the app's (frames
// may show blank documents, and the navigation policy cannot tell a frame from
// the window), the board would sit dead while orders arrive. The view loads its
// entry page again a few times a minute by itself; past that, a message asks
// the operator to reload.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/app/reload_budget.h"

namespace kuvari::shell {

class PageRecovery {
 public:
  using AppPageTest = std::function<bool(const char* uri)>;

  // Watches `view` for the rest of its life, loading `entry_uri` again when
  // needed; `window` parents the message.
  void watch(WebKitWebView* view, GtkWidget* window, std::string entry_uri, AppPageTest is_app_page);

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  void recover(const char* what);
  static void on_answer(GtkDialog* dialog, gint response, gpointer self);
  void load_entry_later();
  void ask_to_reload();

  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* question_ = nullptr;  // the open message, if any
  std::string entry_uri_;
  AppPageTest is_app_page_;
  ReloadBudget budget_;
};

}  // namespace kuvari::shell
