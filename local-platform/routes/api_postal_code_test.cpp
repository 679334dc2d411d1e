// The offline postal-code services answer in each public service's own shape.
#include <gtest/gtest.h>

#include "local-platform/domain/postal_codes.h"
#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using testing::sao_paulo;
using testing::TestPlatform;

// The v2 path accepts a hyphenated code and answers with the digits only. A well-formed code
// missing from the table gets 404 with type service_error. Seven or nine digits get 400 with type
// validation_error. Every failure carries the name CepPromiseError and no address fields.
TEST(PostalCodes, FirstServiceShapeAndItsNotFoundAnswers) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto found = t.call("GET", "/api/cep/v2/01310-100");
  ASSERT_EQ(found.status, 200);
  EXPECT_EQ(found.body["cep"], "01310100");
  EXPECT_EQ(found.body["street"], "Avenida Paulista");
  EXPECT_EQ(found.body["neighborhood"], "Bela Vista");
  EXPECT_EQ(found.body["city"], "São Paulo");
  EXPECT_EQ(found.body["state"], "SP");

  // Each case pairs a code with the status and error type expected; the code is also streamed into
  // each failure message so a failing row names itself.
  struct Case {
    const char* cep;
    int status;
    const char* type;
  } cases[] = {
      {"99999999", 404, "service_error"}, {"0131010", 400, "validation_error"}, {"013101000", 400, "validation_error"}};
  for (const auto& c : cases) {
    auto r = t.call("GET", std::string("/api/cep/v2/") + c.cep);
    EXPECT_EQ(r.status, c.status) << c.cep;
    EXPECT_EQ(r.body["name"], "CepPromiseError") << c.cep;
    EXPECT_EQ(r.body["type"], c.type) << c.cep;
    EXPECT_FALSE(r.body.contains("street")) << c.cep;
  }
}

// This service answers with Portuguese field names and a hyphenated code. A well-formed but
// unknown code still gets 200, with a body of only {"erro":"true"}. A path holding seven digits
// gets 400, with or without a hyphen.
TEST(PostalCodes, SecondServiceShapeAndItsNotFoundAnswers) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto found = t.call("GET", "/ws/89010025/json/");
  ASSERT_EQ(found.status, 200);
  EXPECT_EQ(found.body["cep"], "89010-025");
  EXPECT_EQ(found.body["logradouro"], "Rua Doutor Luiz de Freitas Melro");
  EXPECT_EQ(found.body["bairro"], "Centro");
  EXPECT_EQ(found.body["localidade"], "Blumenau");
  EXPECT_EQ(found.body["uf"], "SC");
  EXPECT_EQ(found.body["estado"], "Santa Catarina");
  EXPECT_FALSE(found.body.contains("erro"));

  auto unknown = t.call("GET", "/ws/99999999/json/");
  EXPECT_EQ(unknown.status, 200);
  EXPECT_EQ(unknown.body, Json({{"erro", "true"}}));
  EXPECT_EQ(t.call("GET", "/ws/0131010/json/").status, 400);
  EXPECT_EQ(t.call("GET", "/ws/01310-10/json/").status, 400);
}

// The first CSV row is the header and the second has only three fields, so it is skipped and the
// lookup lands on the third, complete row. Looking up "cep" finds nothing, so the header never
// counts as data.
TEST(PostalCodes, TableHasTheDemoAddressAndSkipsMalformedLines) {
  ASSERT_TRUE(domain::find_postal_code("01310100"));
  EXPECT_EQ(domain::find_postal_code("01310100")->city, "São Paulo");
  const char* csv = "cep;street;neighborhood;city;state;ibge;ddd\r\n12345678;Rua A;B\r\n12345678;Rua C;D;E;SP;1;11\r\n";
  auto hit = domain::find_postal_code_in(csv, "12345678");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->street, "Rua C");
  EXPECT_EQ(hit->ddd, "11");
  EXPECT_FALSE(domain::find_postal_code_in(csv, "cep"));
}

}  // namespace
}  // namespace kuvari::local_platform
