#pragma once
// What a store refuses, with the message the operator sees. The server answers each kind with its status
// (http/server.cpp), so stores stay usable without HTTP.
#include <stdexcept>
#include <string>

namespace kuvari::local_platform::store {

struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct NotFound : Refusal {  // 404
  using Refusal::Refusal;
};
struct Conflict : Refusal {  // 409
  using Refusal::Refusal;
};
struct Invalid : Refusal {  // 400
  using Refusal::Refusal;
};
// An upload address that is not (or no longer) valid.
struct Forbidden : Refusal {  // 403
  using Refusal::Refusal;
};
// The owner's image storage is full.
struct OverQuota : Refusal {  // 413
  using Refusal::Refusal;
};

}  // namespace kuvari::local_platform::store
