/*
 * Decides which URLs may leave the app and hands an accepted one to the system opener as a
 * detached process. The opener shell command reads its "url" argument, applies the same check, and
 * returns a refusal or spawn failure as the command's error.
 */
#include "shell/app/external_links.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "printing/common/platform.h"
#include "printing/common/tool_runner.h"
#include "shell/bridge/dispatcher.h"

namespace kuvari::shell {

bool is_external_link(std::string_view url) {
  auto colon = url.find(':');
  // No colon means no scheme, and a leading colon means an empty one; both are refused.
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme(url.substr(0, colon));
  // The scheme is lowered first, so "HTTPS:" matches "https".
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  constexpr std::array<std::string_view, 4> kAllowed{"http", "https", "mailto", "tel"};
  if (std::find(kAllowed.begin(), kAllowed.end(), scheme) == kAllowed.end()) return false;
  // A control character anywhere rejects the URL, including after the scheme: bytes below 0x20 and
  // DEL.
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

Result<void> open_external(std::string_view url) {
  if (!is_external_link(url)) return fail("Endereço não permitido.");
  return printing::spawn_detached(std::string(printing::system_opener()), {std::string(url)});
}

void register_opener_commands(CommandRegistry& registry) {
  registry.add_shell(kOpenUrlCommand, [](const CommandArgs& args) -> Result<Json> {
    auto url = args.get_opt<std::string>("url");
    if (!url) return fail("Endereço não informado.");
    if (auto opened = open_external(*url); !opened) return fail(opened.error());
    return Json();
  });
}

}  // namespace kuvari::shell
