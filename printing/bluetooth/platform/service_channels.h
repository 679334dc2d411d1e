#pragma once
// Which RFCOMM channels a connect tries, in order.
#include <cstdint>
#include <optional>
#include <vector>

#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform {

inline constexpr std::uint8_t kFallbackChannels[] = {1, 2, 3};

// True when the sequence holds the Serial Port UUID at any depth.
bool uuid_array_contains_spp(const DataElement& array);

// The SPP record's channel, then channels of records that look like a serial
// or printer service, then the others, then 1, 2, 3 (as `fallback` says); no
// duplicates, never 0.
std::vector<std::uint8_t> collect_rfcomm_channels(const std::optional<ServiceRecord>& spp_record,
                                                  const std::vector<ServiceRecord>& services,
                                                  ChannelFallback fallback = ChannelFallback::always);

}  // namespace kuvari::printing::bluetooth::platform
