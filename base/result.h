#pragma once
// Errors are values: the string is the message ready to show to the operator.
#include <expected>
#include <nlohmann/json.hpp>
#include <string>

namespace kuvari {

template <class T>
using Result = std::expected<T, std::string>;

using Error = std::unexpected<std::string>;

// Field order matters in replies and settings files.
using Json = nlohmann::ordered_json;

inline Error fail(std::string message) {
  return Error(std::move(message));
}

}  // namespace kuvari
