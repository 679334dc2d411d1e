#pragma once
// The body of a complete registration, as the sign-up form sends it, for tests and the route fuzzer.
#include <string>

#include "base/result.h"

namespace kuvari::local_platform::testing {

inline Json registration_body(const std::string& email, const std::string& slug) {
  return {{"trade_name", "Loja " + slug},
          {"email", email},
          {"document", "12345678000190"},
          {"whatsapp", "(11) 98888-7777"},
          {"slug", slug},
          {"address",
           {{"cep", "01310-100"},
            {"street", "Av. Paulista"},
            {"number", "100"},
            {"complement", ""},
            {"neighborhood", "Bela Vista"},
            {"city", "São Paulo"},
            {"state", "SP"},
            {"country", "BR"},
            {"longitude", 0},
            {"latitude", 0}}}};
}

}  // namespace kuvari::local_platform::testing
