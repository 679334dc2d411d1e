#include "shell/app/app_context.h"

#include <gtest/gtest.h>

#include "shell/app/content_security_policy.h"
#include "shell/app/external_links.h"
#include "shell/bridge/command_table.h"

namespace kuvari::shell {
namespace {

TEST(AppContext, EveryCommandOfTheTableHasABody) {
  AppContext context;
  auto registry = build_command_registry(context);
  for (const auto& spec : command_table()) EXPECT_NE(registry.find(spec.name), nullptr) << spec.name;
  EXPECT_NE(registry.find("plugin:opener|open_url"), nullptr);
}

TEST(ExternalLinks, OnlyWebMailAndPhoneSchemes) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (auto [url, allowed] : std::initializer_list<Case>{{"https://example.com/a", true},
                                                         {"HTTP://x", true},
                                                         {"mailto:a@b.c", true},
                                                         {"tel:+5511999999999", true},
                                                         {"file:///etc/passwd", false},
                                                         {"kuvari://app/index.html", false},
                                                         {"javascript:alert(1)", false},
                                                         {"-x https://a", false},
                                                         {"https://a\nb", false},
                                                         {"", false}}) {
    EXPECT_EQ(is_external_link(url), allowed) << url;
  }
}

TEST(ContentSecurityPolicy, DirectivesInOrderWithServiceDomain) {
  auto policy = content_security_policy("auth.example");
  EXPECT_EQ(policy.find("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline';"), 0u);
  EXPECT_NE(policy.find("wss://*.auth.example"), std::string::npos);
  EXPECT_NE(policy.find("http://127.0.0.1:*"), std::string::npos);
  EXPECT_NE(policy.find("https://brasilapi.com.br https://viacep.com.br"), std::string::npos);
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  EXPECT_TRUE(policy.ends_with("worker-src 'self' blob:"));
}

}  // namespace
}  // namespace kuvari::shell
