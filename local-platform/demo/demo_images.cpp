/*
 * Builds a PNG in memory with only the standard library. plate_png paints an RGB raster row by
 * row, zlib_stored wraps that raster in uncompressed deflate blocks with an Adler-32 trailer, and
 * chunk frames each PNG chunk with a big-endian length and a CRC-32. put32 is the shared
 * big-endian writer for both the chunk fields and the zlib trailer.
 */
#include "local-platform/demo/demo_images.h"

#include <array>

namespace kuvari::local_platform::demo {

namespace {

std::uint32_t crc32(const std::string& bytes) {
  // The table is built once, on the first call, and reused for every later chunk.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::string& bytes) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : bytes) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the four type bytes plus the data, while the length written before it counts
  // only the data.
  std::string body = std::string(type, 4) + data;
  png += body;
  put32(png, crc32(body));
}

// A zlib stream of uncompressed deflate blocks: valid everywhere, and the pictures are tiny anyway.
std::string zlib_stored(const std::string& raw) {
  std::string out("\x78\x01", 2);
  std::size_t pos = 0;
  do {
    // A stored block holds at most 65535 bytes, so 70000 raw bytes become blocks of 65535 and
    // 4465, and only the second is flagged final. Empty input still yields one empty final block,
    // because the do-while runs once.
    auto len = std::min<std::size_t>(raw.size() - pos, 65535);
    bool last = pos + len == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<char>(len & 0xFF));
    // LEN and its ones' complement NLEN go low byte first, unlike the big-endian PNG fields.
    out.push_back(static_cast<char>(len >> 8));
    out.push_back(static_cast<char>(~len & 0xFF));
    out.push_back(static_cast<char>((~len >> 8) & 0xFF));
    out.append(raw, pos, len);
    pos += len;
  } while (pos < raw.size());
  put32(out, adler32(raw));
  return out;
}

}  // namespace

std::string plate_png(Rgb background, Rgb food, int size) {
  std::string raw;
  // With size 48 and integer division, the centre is 24, the plate radius 21 and the food radius
  // 14. Pixel (24,24) is food, (39,24) has d2 225 and lands on the plate, and (0,0) is background.
  const int c = size / 2, plate = size * 9 / 20, dish = size * 6 / 20;
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < size; ++x) {
      int d2 = (x - c) * (x - c) + (y - c) * (y - c);
      Rgb px = d2 <= dish * dish ? food : d2 <= plate * plate ? Rgb{245, 245, 240} : background;
      raw.push_back(static_cast<char>(px.r));
      raw.push_back(static_cast<char>(px.g));
      raw.push_back(static_cast<char>(px.b));
    }
  }
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put32(ihdr, static_cast<std::uint32_t>(size));
  put32(ihdr, static_cast<std::uint32_t>(size));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", zlib_stored(raw));
  chunk(png, "IEND", "");
  return png;
}

}  // namespace kuvari::local_platform::demo
