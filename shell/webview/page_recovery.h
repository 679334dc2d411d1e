#pragma once
// When the page's web process dies (a crash, the system's memory limit), the
// board would sit dead while orders arrive. The view reloads its page a few
// times a minute by itself; past that, a message asks the operator to reload.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/app/reload_budget.h"

namespace kuvari::shell {

class PageRecovery {
 public:
  // Watches `view` for the rest of its life, loading `entry_uri` again after a
  // crash; `window` parents the message.
  void watch(WebKitWebView* view, GtkWidget* window, std::string entry_uri);

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_answer(GtkDialog* dialog, gint response, gpointer self);
  void load_entry_later();
  void ask_to_reload();

  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* question_ = nullptr;  // the open message, if any
  std::string entry_uri_;
  ReloadBudget budget_;
};

}  // namespace kuvari::shell
