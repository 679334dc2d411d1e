/*
 * Checks the gate in parse_bridge_call. Every refusal, whether malformed, mistyped, too deep or
 * too long, must give the one invalid-call text, and accepted calls must keep their args object
 * unchanged.
 */
#include "shell/bridge/bridge_call.h"

#include <gtest/gtest.h>

#include <string>

namespace kuvari::shell {
namespace {

// nested(n) reaches n + 2 levels once the outer object and the args object are counted, e.g.
// nested(31) gives 33.
std::string nested(std::size_t depth) {
  return R"({"cmd":"print_get_prefs","args":{"a":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
}

TEST(BridgeCall, RefusedTexts) {
  // The string alone is kMaxCallBytes long, so the framing around it pushes the whole text over
  // the cap.
  const std::string long_text =
      R"({"cmd":"usb_print_raw","args":{"bytes":")" + std::string(kMaxCallBytes, 'x') + R"("}})";
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"not json", "{cmd"},
      {"not an object", R"(["print_get_prefs"])"},
      {"no command", R"({"args":{}})"},
      {"command not text", R"({"cmd":7})"},
      {"args a text", R"({"cmd":"cups_set_preferred","args":"x"})"},
      {"args a list", R"({"cmd":"cups_set_preferred","args":[]})"},
      {"args a number", R"({"cmd":"cups_set_preferred","args":5})"},
      // Recursing on 5 000 levels overflowed the main thread's stack.
      {"nested 5 000 deep", nested(5000)},
      {"nested one level too deep", nested(31)},
      {"longer than the cap", long_text},
  };
  for (const auto& c : cases) {
    auto call = parse_bridge_call(c.text);
    ASSERT_FALSE(call) << c.label;
    EXPECT_EQ(call.error(), "Chamada inválida.") << c.label;
  }
}

TEST(BridgeCall, AcceptedCallsKeepTheirArguments) {
  auto full = parse_bridge_call(R"({"cmd":"usb_print_raw","args":{"path":"/dev/usb/lp0","bytes":[27,64]}})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->command, "usb_print_raw");
  EXPECT_EQ(full->args.dump(), R"({"path":"/dev/usb/lp0","bytes":[27,64]})");

  // An absent args and a null args both come out as an empty object.
  for (const char* text : {R"({"cmd":"print_get_prefs"})", R"({"cmd":"print_get_prefs","args":null})"}) {
    auto bare = parse_bridge_call(text);
    ASSERT_TRUE(bare) << text;
    EXPECT_EQ(bare->args, Json::object()) << text;
  }
  // Brackets inside strings are text, not nesting; 32 levels in all is within the limit.
  EXPECT_TRUE(parse_bridge_call(R"({"cmd":"x","args":{"name":")" + std::string(100, '[') + R"("}})"));
  // nested(30) is the deepest case the gate accepts, one level short of the refused nested(31).
  EXPECT_TRUE(parse_bridge_call(nested(30)));
}

}  // namespace
}  // namespace kuvari::shell
