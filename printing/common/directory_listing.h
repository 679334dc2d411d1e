#pragma once
// Reading a folder's entry names without letting one bad entry end or stall
// the reading.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace kuvari::printing {

// Failed reads in a row after which a listing ends with what it has.
inline constexpr int kMaxReadErrors = 16;

// The names of a folder's entries ("." and ".." left out), in the order the
// system gives them. An entry that fails to read is skipped. nullopt: the
// folder cannot be opened.
std::optional<std::vector<std::string>> list_directory(const std::filesystem::path& folder);

// The loop of list_directory over any source: `next` gives a name, a read
// error, or nullopt at the end.
using NextEntry = std::function<std::optional<Result<std::string>>()>;
std::vector<std::string> collect_entries(const NextEntry& next);

}  // namespace kuvari::printing
