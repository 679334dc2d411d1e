/*
 * Serves the embedded UI for the kuvari scheme. serve_asset accepts only the app origin or URIs
 * under kAppPagePrefix and looks the request path up in the embedded asset table. It decompresses
 * the asset and answers with a memory stream carrying the asset's MIME type and no-cache; any miss
 * answers not found. register_asset_scheme installs the handler and marks the scheme secure and
 * CORS-enabled.
 */
#include "shell/webview/asset_scheme.h"

#include <string>
#include <string_view>

#include "base/glib_ptr.h"
#include "shell/app/app_pages.h"
#include "shell/assets/asset_table.h"

namespace kuvari::shell {
namespace {

constexpr const char* kScheme = "kuvari";
constexpr const char* kAppOrigin = "kuvari://app";

using error_ptr = glib_ptr<GError, g_error_free>;
using bytes_ptr = glib_ptr<GBytes, g_bytes_unref>;
using headers_ptr = glib_ptr<SoupMessageHeaders, soup_message_headers_unref>;

// Every early return in serve_asset ends here, so a refused or missing asset still finishes the
// request, with a GIO not-found error.
void answer_not_found(WebKitURISchemeRequest* request) {
  error_ptr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Moves the text to the heap and lends its buffer to GBytes without copying; the free function
// deletes the string when the last GBytes reference goes.
bytes_ptr take_bytes(std::string content) {
  auto* holder = new std::string(std::move(content));
  return bytes_ptr(g_bytes_new_with_free_func(
      holder->data(), holder->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, holder));
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!std::string_view(uri).starts_with(kAppPagePrefix) && g_strcmp0(uri, kAppOrigin) != 0)
    return answer_not_found(request);
  const EmbeddedAsset* asset = find_asset(embedded_assets(), webkit_uri_scheme_request_get_path(request));
  if (asset == nullptr) return answer_not_found(request);
  auto content = decompress_asset(*asset);
  if (!content) return answer_not_found(request);

  bytes_ptr bytes = take_bytes(std::move(*content));
  // The stream holds its own reference to the bytes, so releasing `bytes` when the function
  // returns does not free the content.
  gobject_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  gobject_ptr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  const std::string mime(asset->mime);
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  headers_ptr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  soup_message_headers_append(headers.get(), "Content-Type", mime.c_str());
  soup_message_headers_append(headers.get(), "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());  // the response takes it
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, serve_asset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace kuvari::shell
