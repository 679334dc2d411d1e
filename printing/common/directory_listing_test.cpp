/*
 * Tests collect_entries with scripted sources and list_directory against a temporary folder.
 * source turns a list of steps into a NextEntry that plays them in order, so each case fixes
 * exactly when reads fail and when the listing ends.
 */
#include "printing/common/directory_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "printing/common/testing/temp_home.h"

namespace kuvari::printing {
namespace {

using Step = std::optional<Result<std::string>>;

const Step kEnd = std::nullopt;
Step name(const char* text) {
  return Result<std::string>(text);
}
Step read_error() {
  return Result<std::string>(fail("Input/output error"));
}

// Plays the steps in order; past the last one it repeats it, so a source that
// keeps failing fails for ever.
NextEntry source(std::vector<Step> steps) {
  // The position lives behind a shared pointer because the lambda's call operator is const and the
  // std::function may be copied; every copy advances the same counter.
  auto at = std::make_shared<std::size_t>(0);
  return [steps = std::move(steps), at] {
    // With steps {z, error}, the first call gives z and every later call gives the error. That is
    // how "never recovers" reaches kMaxReadErrors failures and ends with {z}.
    const Step step = steps[std::min(*at, steps.size() - 1)];
    ++*at;
    return step;
  };
}

TEST(DirectoryListing, ReadErrorsSkipTheEntryAndNeverSpin) {
  struct Case {
    const char* label;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"error between entries", {name("cu.BT-a"), read_error(), name("cu.BT-b"), kEnd}, {"cu.BT-a", "cu.BT-b"}},
      {"error first", {read_error(), read_error(), name("x"), kEnd}, {"x"}},
      {"dots left out", {name("."), name(".."), name("y"), kEnd}, {"y"}},
      {"never recovers", {name("z"), read_error()}, {"z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(collect_entries(source(c.steps)), c.expected) << c.label;
}

TEST(DirectoryListing, ErrorsThatAreNotInARowDoNotEndTheListing) {
  std::vector<Step> steps;
  // Each error is followed by a good read, so the run of failures never passes one and all 3 *
  // kMaxReadErrors names arrive.
  for (int i = 0; i < 3 * kMaxReadErrors; ++i) {
    steps.push_back(read_error());
    steps.push_back(name("e"));
  }
  steps.push_back(kEnd);
  EXPECT_EQ(collect_entries(source(steps)).size(), static_cast<std::size_t>(3 * kMaxReadErrors));
}

TEST(DirectoryListing, ListsARealFolder) {
  testing_support::TempHome home;
  std::ofstream(home.root() / "cu.BT-Printer") << "";
  std::filesystem::create_directory(home.root() / "sub");
  auto names = list_directory(home.root());
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"cu.BT-Printer", "sub"}));
  // A missing path and a regular file both fail to open as a directory.
  EXPECT_FALSE(list_directory(home.root() / "missing"));
  EXPECT_FALSE(list_directory(home.root() / "cu.BT-Printer"));
}

}  // namespace
}  // namespace kuvari::printing
