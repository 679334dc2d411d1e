#pragma once
#include <string>
#include <string_view>

namespace kuvari::shell {

// The policy of the embedded UI, directives in their stored order. The hosted
// sign-in service's domain is a build setting.
std::string content_security_policy(std::string_view hosted_auth_domain);

}  // namespace kuvari::shell
