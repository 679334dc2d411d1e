#pragma once
// Brazilian postal codes known offline, read from the small table shipped with the local platform.
#include <optional>
#include <string>
#include <string_view>

namespace kuvari::local_platform::domain {

struct PostalAddress {
  std::string cep;  // 8 digits
  std::string street, neighborhood, city, state, ibge, ddd;
};

// Looks up 8 digits in the shipped table.
std::optional<PostalAddress> find_postal_code(const std::string& digits);
// Parses "cep;street;neighborhood;city;state;ibge;ddd" lines after a header; bad lines are skipped.
std::optional<PostalAddress> find_postal_code_in(std::string_view csv, const std::string& digits);

std::string state_name(const std::string& uf);
std::string region_of(const std::string& uf);

}  // namespace kuvari::local_platform::domain
