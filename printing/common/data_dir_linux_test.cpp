/*
 * Checks which folder the Linux lookups pick for state from the environment. EnvValue sets or
 * removes one variable for a scope and puts back its earlier value when the scope ends. HOME and
 * XDG_DATA_HOME are pinned for the whole test, so the expectations do not depend on the machine,
 * and each table case then sets XDG_STATE_HOME alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "printing/common/app_identifier.h"
#include "printing/common/data_dir.h"

namespace kuvari::printing {
namespace {

// Sets (or, with nullopt, removes) an environment variable for one scope.
class EnvValue {
 public:
  EnvValue(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string before setenv runs, since setenv may replace the
    // storage that getenv pointed at.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~EnvValue() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvValue(const EnvValue&) = delete;
  EnvValue& operator=(const EnvValue&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StateDir, FollowsXdgStateHomeElseTheHomeFolder) {
  const EnvValue home("HOME", "/home/op");
  const EnvValue data("XDG_DATA_HOME", "/elsewhere/data");
  struct Case {
    std::optional<std::string> xdg_state_home;
    std::string expected;
  };
  const std::string id(kAppIdentifier);
  const Case cases[] = {
      {"/var/state", "/var/state/" + id},
      {std::nullopt, "/home/op/.local/state/" + id},
      {"", "/home/op/.local/state/" + id},
      {"relative/state", "/home/op/.local/state/" + id},  // the XDG rules ignore relative values
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so each case's value is undone before the next case sets its own.
    const EnvValue state("XDG_STATE_HOME", c.xdg_state_home);
    EXPECT_EQ(per_user_state_dir(), std::filesystem::path(c.expected)) << c.xdg_state_home.value_or("(unset)");
  }
  // The data folder keeps its own variable.
  EXPECT_EQ(per_user_data_dir(), std::filesystem::path("/elsewhere/data/" + id));
}

}  // namespace
}  // namespace kuvari::printing
