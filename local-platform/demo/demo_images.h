#pragma once
// Small pictures for the demo menu, drawn at run time so no binary files ship with the sources.
#include <cstdint>
#include <string>

namespace kuvari::local_platform::demo {

struct Rgb {
  std::uint8_t r, g, b;
};

// A valid PNG of size × size pixels: a round plate of `food` on a `background`.
std::string plate_png(Rgb background, Rgb food, int size = 48);

}  // namespace kuvari::local_platform::demo
