#pragma once
// Entity tags of answers that pollers ask for again and again (the orders list): a poll whose answer
// did not change gets 304 and no body, and the client's own cache hands back what it kept.
#include <string>
#include <string_view>

namespace kuvari::local_platform::http {

// A strong tag of `body`'s bytes, quoted: "\"k1a2b…\"".
std::string entity_tag(std::string_view body);

// Whether an If-None-Match value ("*", or a list of tags, weak ones included) names `tag`.
bool none_match_names(std::string_view if_none_match, std::string_view tag);

}  // namespace kuvari::local_platform::http
