#pragma once
// The UI's built files, compiled into the executable brotli-compressed.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kuvari::shell {

struct EmbeddedAsset {
  std::string_view path;  // absolute, e.g. "/index.html"
  std::string_view mime;
  const unsigned char* data;
  std::size_t size;
};

// The table generated at build time from the UI build output.
std::span<const EmbeddedAsset> embedded_assets();

// "/" answers "/index.html"; a query or fragment is ignored; unknown → nullptr.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view path);

Result<std::string> decompress_asset(const EmbeddedAsset& asset);

}  // namespace kuvari::shell
