#include "printing/serial/serial_status.h"

#include <array>

namespace kuvari::printing::serial {

printing::StatusReading ask_status(printing::SerialLine& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A late answer to an earlier request must not be read as this one.
  line.discard_input();
  const auto request = printing::full_status_request();
  if (!line.write_all(request, timeout)) return std::nullopt;
  std::array<std::uint8_t, printing::kStatusQueryCount> answers{};
  const std::size_t got = line.read_until(answers, deadline);
  return printing::decode_status(std::span(answers).first(got));
}

}  // namespace kuvari::printing::serial
