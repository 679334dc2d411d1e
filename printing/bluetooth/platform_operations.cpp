/*
 * Wraps the kuvari_bt C calls for the commands. Each integer status becomes success or a BtError
 * with a user-facing message. connection_status combines the is-connected check, the connected
 * address and a device listing to find the name.
 */
#include "printing/bluetooth/platform_operations.h"

#include <algorithm>
#include <array>

#include "printing/bluetooth/platform/kuvari_bt.h"
#include "printing/bluetooth/platform_devices.h"

namespace kuvari::printing::bluetooth {
namespace {

constexpr const char* kInvalidAddress = "Endereço Bluetooth inválido.";
constexpr const char* kWriteFailed = "Falha ao enviar bytes para a impressora Bluetooth.";

BtError platform_error(const char* message) {
  return BtError::platform(message);
}

// A NUL would make c_str() end the address early, so such addresses are refused rather than
// silently truncated.
bool has_nul(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only A-Z, independent of locale, and lengths must match too.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

bool adapter_powered() {
  return kuvari_bt_adapter_powered() == 1;
}

BtResult<void> scan_start() {
  if (kuvari_bt_scan_start() != 0) {
    return std::unexpected(platform_error("Não foi possível iniciar o scan Bluetooth. Verifique permissões do app."));
  }
  return {};
}

void scan_stop() {
  (void)kuvari_bt_scan_stop();
}

BtResult<std::vector<BtDevice>> list_devices() {
  std::array<kuvari_bt_device, kMaxDevices> records{};
  const int capacity = static_cast<int>(records.size());
  // Only -1 from the discovered list falls back to the paired list, and a second -1 is the error.
  // Other negative counts clamp to zero and give an empty list.
  int count = kuvari_bt_list_discovered(records.data(), capacity);
  if (count == -1) count = kuvari_bt_list_paired(records.data(), capacity);
  if (count == -1) return std::unexpected(platform_error("Falha ao listar dispositivos Bluetooth."));
  return to_devices(records, static_cast<std::size_t>(std::max(count, 0)));
}

BtResult<void> pair(const std::string& address) {
  if (has_nul(address)) return std::unexpected(platform_error(kInvalidAddress));
  // 0 succeeds and -3 asks the user to finish pairing in system settings. Any other code gives the
  // generic pairing failure.
  switch (kuvari_bt_pair(address.c_str())) {
    case 0:
      return {};
    case -3:
      return std::unexpected(
          BtError::pairing("No macOS, conclua o pareamento em Ajustes do Sistema > Bluetooth e tente Conectar."));
    default:
      return std::unexpected(
          BtError::pairing("Não foi possível parear pelo app. Pareie a impressora em Ajustes do Sistema > Bluetooth."));
  }
}

BtResult<void> connect(const std::string& address) {
  if (has_nul(address)) return std::unexpected(platform_error(kInvalidAddress));
  // -1 is DeviceNotFound and -2 a link failure. Any other nonzero code is the RFCOMM/SPP channel
  // failure.
  switch (kuvari_bt_connect(address.c_str())) {
    case 0:
      return {};
    case -1:
      return std::unexpected(BtError(BtError::DeviceNotFound{}));
    case -2:
      return std::unexpected(
          platform_error("Falha ao abrir conexão com o dispositivo. Confirme que está ligado e pareado."));
    default:
      return std::unexpected(platform_error(
          "Falha ao abrir canal RFCOMM/SPP. Confirme que a impressora está pareada em Ajustes > Bluetooth, ligada e "
          "próxima. Se o macOS mostrar um dispositivo serial (cu.Bluetooth-Incoming-Port / tty.*), remova e pareie de "
          "novo; depois tente Conectar outra vez."));
  }
}

void disconnect() {
  (void)kuvari_bt_disconnect();
}

std::optional<std::string> connected_address() {
  std::array<char, 32> buffer{};
  // The buffer starts zeroed, so a call that writes nothing decodes as empty and reads as no
  // address.
  if (kuvari_bt_connected_address(buffer.data(), buffer.size()) != 0) return std::nullopt;
  std::string address = cstr_from_buf(buffer);
  if (address.empty()) return std::nullopt;
  return address;
}

ConnectionStatus connection_status() {
  ConnectionStatus status;
  if (kuvari_bt_is_connected() != 1) return status;
  status.connected = true;
  status.device_id = connected_address();
  // With no address the status still says connected, only without an id or name. A failed listing
  // leaves the name unset rather than failing the status.
  if (!status.device_id) return status;
  if (auto devices = list_devices()) {
    for (const auto& device : *devices) {
      if (equal_ignoring_ascii_case(device.id, *status.device_id)) {
        status.device_name = device.name;
        break;
      }
    }
  }
  return status;
}

BtResult<void> print_raw(std::span<const std::uint8_t> bytes) {
  // Starting at -1 turns a link that is not connected into NotConnected without calling write.
  // Other negative write results become the write failure.
  int result = -1;
  if (kuvari_bt_is_connected() == 1) result = kuvari_bt_write(bytes.data(), bytes.size());
  if (result >= 0) return {};
  if (result == -1) return std::unexpected(BtError(BtError::NotConnected{}));
  return std::unexpected(platform_error(kWriteFailed));
}

BtResult<printing::StatusReading> request_status(std::chrono::milliseconds bound) {
  std::array<std::uint8_t, printing::kStatusQueryCount> answers{};
  // Only the first `got` answer bytes are decoded: got = 2 decodes just answers[0] and answers[1].
  const int got = kuvari_bt_request_status(answers.data(), answers.size(), static_cast<int>(bound.count()));
  if (got == -1) return std::unexpected(BtError(BtError::NotConnected{}));
  if (got < 0) return std::unexpected(platform_error(kWriteFailed));
  return printing::decode_status(std::span(answers).first(static_cast<std::size_t>(got)));
}

}  // namespace kuvari::printing::bluetooth
