/*
 * Checks the shell's wiring and address rules: each table command has a registered body, external
 * links allow only web, mail and phone schemes, the window shows only the app's pages, the content
 * security policy keeps its directive order, and platform addresses must be printable http(s).
 */
#include "shell/app/app_context.h"

#include <gtest/gtest.h>

#include "shell/app/app_pages.h"
#include "shell/app/command_catalogue.h"
#include "shell/app/content_security_policy.h"
#include "shell/app/external_links.h"
#include "shell/build_settings.h"

namespace kuvari::shell {
namespace {

// A default context and a log with no file are enough to build the registry; the opener is looked
// up through find_shell, not the command table.
TEST(AppContext, EveryCommandOfTheTableHasABody) {
  AppContext context;
  log::AppLog log(std::nullopt);
  auto registry = build_command_registry(context, log);
  for (const auto& spec : command_table()) EXPECT_NE(registry.find(spec.name), nullptr) << spec.name;
  EXPECT_NE(registry.find_shell("plugin:opener|open_url"), nullptr);
}

TEST(ExternalLinks, OnlyWebMailAndPhoneSchemes) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The cases cover an uppercase scheme, the app's own kuvari scheme, a script address, a leading
  // option-like dash, an embedded newline and the empty string.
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

TEST(AppPages, OnlyTheAppsOwnPagesAreShown) {
  struct Case {
    const char* uri;
    bool dev_server;
    bool navigable;
  };
  const std::string dev = std::string(settings::kDevServerUrl) + "/orders";
  const Case cases[] = {
      {"kuvari://app/index.html", false, true},
      {"kuvari://app/", false, true},
      {"kuvari://application/index.html", false, false},
      {"kuvari://evil/index.html", false, false},
      {"https://example.com/", false, false},
      {"http://127.0.0.1:8787/", false, false},
      {"file:///etc/passwd", false, false},
      {"data:text/html,<h1>x</h1>", false, false},
      {"about:blank", false, true},
      {"blob:kuvari://app/2f3e", false, true},
      {"blob:https://example.com/2f3e", false, false},
      {dev.c_str(), false, false},
      {dev.c_str(), true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(may_navigate_to(c.uri, c.dev_server), c.navigable) << c.uri;
  EXPECT_FALSE(is_app_page("about:blank", false));
}

TEST(ContentSecurityPolicy, DirectivesInOrderWithServiceDomain) {
  // The policy must begin with the default, script and style directives, reach the service
  // domain's websockets, end with worker-src through object-src, and never allow unsafe-eval.
  auto policy = content_security_policy("auth.example");
  EXPECT_EQ(policy.find("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline';"), 0u);
  EXPECT_NE(policy.find("wss://*.auth.example"), std::string::npos);
  EXPECT_NE(policy.find("http://127.0.0.1:*"), std::string::npos);
  EXPECT_NE(policy.find("https://brasilapi.com.br https://viacep.com.br"), std::string::npos);
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  EXPECT_TRUE(policy.ends_with("worker-src 'self' blob:; base-uri 'none'; form-action 'self'; object-src 'none'"));
}

// The address goes into a script of the page: bytes that are not text would end the app there.
TEST(AppPages, PlatformAddressIsPrintableHttp) {
  struct Case {
    std::string_view url;
    bool accepted;
  };
  // ftp and the bare host fail the http(s) prefix; the 0xff and 0xfe bytes, the space and the
  // newline fail the printable check.
  for (auto [url, accepted] : std::initializer_list<Case>{{"http://127.0.0.1:8787", true},
                                                          {"https://api.kuvari.example", true},
                                                          {"ftp://127.0.0.1", false},
                                                          {"127.0.0.1:8787", false},
                                                          {"http://a\xff\xfe", false},
                                                          {"http://a b", false},
                                                          {"http://a\nb", false},
                                                          {"", false}})
    EXPECT_EQ(is_platform_address(url), accepted) << url;
}

}  // namespace
}  // namespace kuvari::shell
