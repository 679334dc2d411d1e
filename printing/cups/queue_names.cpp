#include "printing/cups/queue_names.h"

#include <fmt/format.h>

namespace kuvari::printing::cups {

// Bytes are checked one at a time, so non-ASCII UTF-8 bytes pass, and the 127 limit counts bytes,
// not characters.
Result<void> check_queue_name(std::string_view name) {
  auto refuse = [&] {
    return fail(fmt::format(
        "Nome de fila CUPS inválido: '{}'. Use letras, números, '_' ou '-', sem espaços e sem começar com '-'.", name));
  };
  if (name.empty() || name.size() > 127 || name.front() == '-') return refuse();
  for (unsigned char c : name) {
    if (c <= ' ' || c == 127) return refuse();
    switch (c) {
      case '/':
      case '\\':
      case '?':
      case '\'':
      case '"':
      case '#':
      case '@':
        return refuse();
      default:
        break;
    }
  }
  return {};
}

// Example: "XP 80 (USB)" yields "XP_80_" (the "(" adds nothing after an existing "_"), then
// "USB_", and trimming the ends leaves "XP_80_USB"; "80mm" becomes "P_80mm".
std::string queue_name_for(std::string_view display_name) {
  std::string name;
  // Bytes of non-ASCII characters count as separators too.
  for (unsigned char c : display_name) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (keep)
      name.push_back(static_cast<char>(c));
    else if (name.empty() || name.back() != '_')
      name.push_back('_');
  }
  while (!name.empty() && name.front() == '_') name.erase(name.begin());
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) return "Kuvari_Thermal";
  if (name.front() >= '0' && name.front() <= '9') return "P_" + name;
  return name;
}

}  // namespace kuvari::printing::cups
