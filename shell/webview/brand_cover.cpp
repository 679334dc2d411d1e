/*
 * Builds a white box holding the embedded logo scaled to kLogoSize and stacks it over the web
 * view, whose background is also set white. A load-changed handler destroys the box at the first
 * finished load, after which only the view shows. The logo is optional: if it is missing or fails
 * to decode, the cover is plain white.
 */
#include "shell/webview/brand_cover.h"

#include "base/glib_ptr.h"
#include "shell/assets/asset_table.h"

namespace kuvari::shell {
namespace {

// Same size and background as the entry page's splash, so the hand-over is seamless.
constexpr int kLogoSize = 168;
// Added to a single widget's style context, so it paints only the cover box, not the window's
// other boxes.
constexpr const char* kCoverCss = "box { background-color: #ffffff; }";

void paint_white(GtkWidget* widget) {
  gobject_ptr<GtkCssProvider> css(gtk_css_provider_new());
  // The provider is released when this function returns; the style context keeps its own
  // reference.
  gtk_css_provider_load_from_data(css.get(), kCoverCss, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

gobject_ptr<GdkPixbuf> load_logo() {
  const EmbeddedAsset* asset = find_asset(embedded_assets(), "/logo.svg");
  if (asset == nullptr) return nullptr;
  auto svg = decompress_asset(*asset);
  if (!svg) return nullptr;
  gobject_ptr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  // The size is set before any data is written, so the SVG renders at 168x168 rather than at its
  // own size.
  gdk_pixbuf_loader_set_size(loader.get(), kLogoSize, kLogoSize);
  const bool loaded =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(svg->data()), svg->size(), nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr);
  // The loader owns the pixbuf it returns, so a reference is taken before the loader is released.
  GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  return pixbuf == nullptr ? nullptr : ref_gobject(pixbuf);
}

GtkWidget* make_cover() {
  GtkWidget* cover = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  paint_white(cover);
  if (auto logo = load_logo()) {
    GtkWidget* image = gtk_image_new_from_pixbuf(logo.get());
    gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
    gtk_widget_set_halign(image, GTK_ALIGN_CENTER);
    // Expanding and filling with centered alignment keeps the logo in the middle whatever the
    // window's size.
    gtk_box_pack_start(GTK_BOX(cover), image, TRUE, TRUE, 0);
  }
  return cover;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer cover) {
  // Earlier events, such as a committed load, leave the cover up until the page has finished.
  if (event != WEBKIT_LOAD_FINISHED) return;
  // The handler runs once: it disconnects itself, and the cover is gone before any later load.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), cover);
  gtk_widget_destroy(GTK_WIDGET(cover));
}

}  // namespace

GtkWidget* cover_until_loaded(WebKitWebView* view) {
  // Until the page draws, the view shows the page's white, not the theme's colour.
  const GdkRGBA white{1.0, 1.0, 1.0, 1.0};
  webkit_web_view_set_background_color(view, &white);
  GtkWidget* overlay = gtk_overlay_new();
  // The view is the overlay's main child and sets its size; the cover is stacked above it.
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  GtkWidget* cover = make_cover();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), cover);
  // Tied to the cover's life: no call once the window is gone.
  g_signal_connect_object(view, "load-changed", G_CALLBACK(on_load_changed), cover, GConnectFlags(0));
  return overlay;
}

}  // namespace kuvari::shell
