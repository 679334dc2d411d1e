#pragma once
// The route fuzzer's stand-in for the platform's connection front (fuzz/memory_front.cpp is linked instead of
// local-platform/http/front.cpp): no socket and no thread, a request goes straight to the dispatch that a
// worker of the real front runs, so one fuzz input costs one routed request and nothing else.
#include <string>
#include <string_view>

namespace kuvari::fuzz {

// The port the platform believes it listens on (its Host checks and links name it).
inline constexpr int kMemoryPort = 8080;

struct MemoryAnswer {
  int status = 0;    // 0: no platform, or no status line in the answer
  std::string text;  // the whole answer, head and body
  std::string_view body() const;
};

// The answer of the platform made last to one whole request, as if it came from 127.0.0.1.
MemoryAnswer serve_in_memory(std::string_view request);

}  // namespace kuvari::fuzz
