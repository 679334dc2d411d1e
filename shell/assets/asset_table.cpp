/*
 * Finds embedded UI files by exact path with a linear scan, and inflates their brotli data into a
 * string with a streaming decoder.
 */
#include "shell/assets/asset_table.h"

#include <brotli/decode.h>

namespace kuvari::shell {

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table, std::string_view path) {
  // Cutting at the first ? or # makes "/?x=1" look up "/", which is then mapped to "/index.html".
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
  if (path.empty() || path == "/") path = "/index.html";
  for (const auto& asset : table) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

Result<std::string> decompress_asset(const EmbeddedAsset& asset) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return fail("brotli: out of memory");
  std::string out;
  const std::uint8_t* next_in = asset.data;
  std::size_t available_in = asset.size;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each pass fills at most the 64 KiB buffer and appends what was written; the loop repeats only
  // while the decoder reports that it needs more output.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t buffer[65536];
    std::uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  // Truncated input stops the loop with NEEDS_MORE_INPUT, and that also ends here as a corrupt
  // asset.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return fail("brotli: corrupt asset " + std::string(asset.path));
  return out;
}

}  // namespace kuvari::shell
