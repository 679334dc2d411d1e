#pragma once
// What must never reach the log: access tokens, keys and passwords, and the customers' phone
// numbers, addresses, postal codes and e-mail addresses. Everything the log writes, the page's
// lines included, passes through here first.
#include <string>
#include <string_view>

namespace kuvari::shell::log {

// `text` with every secret and personal datum replaced by a bracketed marker ("[oculto]",
// "[telefone]", "[endereço]", "[cep]", "[e-mail]"). Pure; safe from any thread.
std::string redact(std::string_view text);

}  // namespace kuvari::shell::log
