#include "shell/webview/page_recovery.h"

#include <cstdio>
#include <utility>

namespace kuvari::shell {
namespace {

constexpr int kReloadResponse = 1;

}  // namespace

void PageRecovery::watch(WebKitWebView* view, GtkWidget* window, std::string entry_uri, AppPageTest is_app_page) {
  view_ = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view_));  // gone with the window
  window_ = window;
  entry_uri_ = std::move(entry_uri);
  is_app_page_ = std::move(is_app_page);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

void PageRecovery::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // ended on purpose
  static_cast<PageRecovery*>(self)->recover(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                                ? "the page's process ended (memory limit)"
                                                : "the page's process ended (crash)");
}

// Only the window's own loads reach this signal; a committed one has already replaced the page.
void PageRecovery::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* recovery = static_cast<PageRecovery*>(self);
  const char* uri = webkit_web_view_get_uri(view);
  if (event != WEBKIT_LOAD_COMMITTED || uri == nullptr || recovery->is_app_page_(uri)) return;
  recovery->recover("the window left the app's pages");
}

void PageRecovery::recover(const char* what) {
  const bool again = budget_.take(ReloadBudget::Clock::now());
  std::fprintf(stderr, "kuvari-adm: %s; %s\n", what, again ? "reloading" : "asking the operator to reload");
  if (again)
    load_entry_later();
  else
    ask_to_reload();
}

// Once its process died the view has forgotten its address (a reload shows a blank page), and the
// screens' own addresses are not files the app serves: start again from the entry page, which brings
// the operator back to the board with the stored session. Inside the signal the view is still tearing
// down the dead process, so the load waits for the loop.
void PageRecovery::load_entry_later() {
  g_idle_add(
      +[](gpointer self) -> gboolean {
        auto* recovery = static_cast<PageRecovery*>(self);
        if (recovery->view_ != nullptr) webkit_web_view_load_uri(recovery->view_, recovery->entry_uri_.c_str());
        return G_SOURCE_REMOVE;
      },
      this);
}

void PageRecovery::ask_to_reload() {
  if (question_ != nullptr || window_ == nullptr) return;
  question_ = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE,
                                     "A janela do Kuvari Adm parou de funcionar várias vezes seguidas.");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question_),
                                           "Enquanto ela estiver parada, novos pedidos não são recebidos nem "
                                           "impressos. Recarregue para continuar.");
  gtk_window_set_destroy_with_parent(GTK_WINDOW(question_), TRUE);
  gtk_dialog_add_button(GTK_DIALOG(question_), "Recarregar", kReloadResponse);
  gtk_dialog_set_default_response(GTK_DIALOG(question_), kReloadResponse);
  g_signal_connect(question_, "response", G_CALLBACK(on_answer), this);
  gtk_widget_show_all(question_);
}

void PageRecovery::on_answer(GtkDialog* dialog, gint response, gpointer self) {
  auto* recovery = static_cast<PageRecovery*>(self);
  recovery->question_ = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (response == kReloadResponse) recovery->load_entry_later();
}

}  // namespace kuvari::shell
