/*
 * Builds the texts shown when a printer device cannot be opened. A refusal for lack of permission
 * (EACCES or EPERM) gets a message that starts with kNoPermission and names the step that fixes
 * it, while any other error keeps the system's own text.
 */
#include "printing/common/permission_hint.h"

#include <fmt/format.h>

#include <cerrno>

#include "printing/common/serial_line.h"

namespace kuvari::printing {

bool is_permission_errno(int errno_value) {
  return errno_value == EACCES || errno_value == EPERM;
}

std::string serial_permission_message(std::string_view path) {
  return fmt::format(
      "{}{}. Portas seriais pertencem ao grupo dialout: rode \"sudo usermod -aG dialout $USER\", saia da sessão e "
      "entre de novo.",
      kNoPermission, path);
}

std::string usb_permission_message() {
  return fmt::format(
      "{}a impressora USB. Instale o pacote .deb do Kuvari Adm, que traz a regra udev das impressoras de recibo "
      "(/usr/lib/udev/rules.d/70-kuvari-receipt-printers.rules), ou crie uma regra udev com o fabricante da sua "
      "impressora; depois desconecte e reconecte o cabo USB.",
      kNoPermission);
}

std::string serial_open_error(int errno_value, std::string_view path) {
  // ENOENT, for example, gives "No such file or directory" rather than a hint.
  return is_permission_errno(errno_value) ? serial_permission_message(path) : errno_text(errno_value);
}

}  // namespace kuvari::printing
