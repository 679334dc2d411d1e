/*
 * Decides by prefix which addresses are the app's pages and what a frame may open, and accepts
 * platform addresses only with an http(s) scheme and printable ASCII.
 */
#include "shell/app/app_pages.h"

#include <algorithm>
#include <string>

#include "shell/build_settings.h"

namespace kuvari::shell {

bool is_app_page(std::string_view uri, bool dev_server) {
  if (uri.starts_with(kAppPagePrefix)) return true;
  return dev_server && uri.starts_with(std::string(settings::kDevServerUrl) + "/");
}

bool may_navigate_to(std::string_view uri, bool dev_server) {
  if (is_app_page(uri, dev_server)) return true;
  if (uri == "about:blank" || uri == "about:srcdoc") return true;
  if (uri.starts_with("blob:")) return is_app_page(uri.substr(5), dev_server);
  return false;
}

bool is_platform_address(std::string_view url) {
  const bool web = url.starts_with("http://") || url.starts_with("https://");
  // Spaces, control bytes, DEL and non-ASCII bytes all fall outside this range, whether char is
  // signed or not.
  return web && std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

}  // namespace kuvari::shell
