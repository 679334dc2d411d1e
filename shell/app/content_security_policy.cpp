#include "shell/app/content_security_policy.h"

#include <fmt/format.h>

namespace kuvari::shell {

std::string content_security_policy(std::string_view domain) {
  return fmt::format(
      "default-src 'self'; "
      "script-src 'self'; "
      "style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: blob: https:; "
      "font-src 'self' data:; "
      // The two public postal-code services are named so the lookup keeps working if the catch-all goes.
      "connect-src 'self' http://localhost:* http://127.0.0.1:* https://*.{0} wss://*.{0} "
      "https://brasilapi.com.br https://viacep.com.br https: http:; "
      "worker-src 'self' blob:; "
      "base-uri 'none'; form-action 'self'; object-src 'none'",
      domain);
}

}  // namespace kuvari::shell
