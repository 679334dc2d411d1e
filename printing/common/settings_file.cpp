#include "printing/common/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "printing/common/json_decode.h"

namespace kuvari::common {

std::string pretty_json(const Json& value) {
  return value.dump(2);
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return buffer.str();
}

std::optional<Json> read_settings_json(const std::filesystem::path& path) {
  auto text = read_text_file(path);
  if (!text) return std::nullopt;
  auto json = parse_strict(*text);
  if (!json) return std::nullopt;
  return std::move(*json);
}

Result<void> write_settings(const std::filesystem::path& path, const Json& value) {
  const std::string text = pretty_json(value);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string message = std::strerror(errno);
      ::close(fd);
      return fail(message);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return fail(std::strerror(errno));
  return {};
}

Result<void> remove_settings(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) return fail(ec.message());
  return {};
}

Result<void> save_data_file(std::string_view file_name, const std::optional<Json>& value) {
  auto path = settings_file_path(file_name);
  if (!path) return fail(path.error());
  if (!value) {
    (void)remove_settings(*path);
    return {};
  }
  return write_settings(*path, *value);
}

}  // namespace kuvari::common
