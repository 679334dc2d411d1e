// GCC instruments with -fsanitize-coverage=trace-pc only: one call per basic block, no guard index.
// libFuzzer wants inline 8-bit counters, so each caller PC is hashed into a counter map registered at
// start, with a PC table that fills in as blocks are first reached (libFuzzer reads it after each run).
#include <cstddef>
#include <cstdint>

extern "C" {
void __sanitizer_cov_8bit_counters_init(std::uint8_t* begin, std::uint8_t* end);
void __sanitizer_cov_pcs_init(const std::uintptr_t* begin, const std::uintptr_t* end);
}

namespace {

constexpr std::size_t kSlots = std::size_t{1} << 18;

struct PcEntry {
  std::uintptr_t pc;
  std::uintptr_t flags;
};

std::uint8_t counters[kSlots];
PcEntry pcs[kSlots];

__attribute__((no_sanitize_coverage, no_sanitize_address)) std::size_t slot_of(std::uintptr_t pc) {
  pc ^= pc >> 17;
  pc *= 0x9e3779b97f4a7c15ull;
  return (pc >> 20) & (kSlots - 1);
}

__attribute__((constructor, no_sanitize_coverage)) void register_counters() {
  __sanitizer_cov_8bit_counters_init(counters, counters + kSlots);
  auto* table = reinterpret_cast<const std::uintptr_t*>(pcs);
  __sanitizer_cov_pcs_init(table, table + 2 * kSlots);
}

}  // namespace

extern "C" __attribute__((no_sanitize_coverage, no_sanitize_address)) void __sanitizer_cov_trace_pc() {
  auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  auto slot = slot_of(pc);
  pcs[slot].pc = pc;
  ++counters[slot];
}

// GCC's trace-cmp also reports floating-point comparisons; libFuzzer has no use for them.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
