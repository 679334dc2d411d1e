#pragma once
// Which addresses are the app's own pages: the only ones the window may show
// and the only ones that get the command bridge.
#include <string_view>

namespace kuvari::shell {

inline constexpr std::string_view kAppPagePrefix = "kuvari://app/";

// The embedded UI, or the development server when the app runs with --dev.
bool is_app_page(std::string_view uri, bool dev_server);

// What a frame of the window may navigate to: the app's pages, blank frames
// and the page's own blob: documents (downloads). Everything else is refused.
bool may_navigate_to(std::string_view uri, bool dev_server);

// A platform address given on the command line: http(s) and printable ASCII only, as it goes into
// the page's configuration and its content security policy.
bool is_platform_address(std::string_view url);

}  // namespace kuvari::shell
