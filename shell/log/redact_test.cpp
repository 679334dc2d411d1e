/*
 * Checks redact against labelled inputs with exact expected outputs. These cover secrets and
 * personal data, and text that must stay unchanged: device paths, UUIDs, identifiers, machine
 * addresses and words that merely sit near the keys. A second test asserts that no listed secret
 * value appears in any sample's output, whatever surrounds it.
 */
#include "shell/log/redact.h"

#include <gtest/gtest.h>

namespace kuvari::shell::log {
namespace {

// The label is streamed with a failed comparison to say which case broke.
struct Case {
  const char* label;
  const char* text;
  const char* expected;
};

TEST(Redact, SecretsAndPersonalDataAreReplacedAndTheRestKept) {
  // Keyed values are replaced with their quotes kept. A scheme word such as Bearer goes with the
  // token after a key, and personal values under a key become "[oculto]" rather than their own
  // marker.
  const Case cases[] = {
      // Secrets.
      {"bearer header", "GET /v1/admin/orders Authorization: Bearer abc.def-123",
       "GET /v1/admin/orders Authorization: [oculto]"},
      {"bearer in prose", "sent bearer eyJhbGciOi.x.y to the platform", "sent Bearer [oculto] to the platform"},
      {"bare signed token", "token expired: eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln ok",
       "token expired: [oculto] ok"},
      {"json keys", R"({"access_token":"a1","refresh_token":"r2","password":"p 3"})",
       R"({"access_token":"[oculto]","refresh_token":"[oculto]","password":"[oculto]"})"},
      {"query string", "/auth?apikey=k1&senha=s2&x=1", "/auth?apikey=[oculto]&senha=[oculto]&x=1"},
      {"hosted service key", "key sb_publishable_AbC123_xyz in use", "key [oculto] in use"},
      // Personal data.
      {"phone forms", "ligar (11) 98765-4321, +55 11 98765 4321, 11987654321 ou 3456-7890",
       "ligar [telefone], [telefone], [telefone] ou [telefone]"},
      {"phone key", R"({"customer_phone":"+55 (21) 2222-3333","x":1})", R"({"customer_phone":"[oculto]","x":1})"},
      {"address key", R"({"address":"Rua das Flores, 12","cep":"01310-100"})",
       R"({"address":"[oculto]","cep":"[oculto]"})"},
      {"street in prose", "entrega na Rua Augusta, 1500 - ap 3", "entrega na [endereço] - ap 3"},
      {"accented street", "Praça da Sé, nº 7; fundos", "[endereço]; fundos"},
      {"avenue", "av. Paulista 900", "[endereço]"},
      {"postal code", "CEP 04567-000 fora da área", "CEP [cep] fora da área"},
      {"e-mail", "cliente maria.souza+1@example.com.br sem conta", "cliente [e-mail] sem conta"},
      // What support needs stays.
      {"print line", "usb_print_raw to /dev/pts/3: 412 bytes, printer ok, printed",
       "usb_print_raw to /dev/pts/3: 412 bytes, printer ok, printed"},
      {"identifiers", "order 3f2a1b4c-1234-4abc-8def-123456789012 job kuvari-cups-1765886400000.bin",
       "order 3f2a1b4c-1234-4abc-8def-123456789012 job kuvari-cups-1765886400000.bin"},
      {"digit-led uuid", "order 12345678-1234-4abc-8def-123456789012", "order 12345678-1234-4abc-8def-123456789012"},
      {"addresses of machines", "http://127.0.0.1:38787 bt 00:11:22:33:44:55 v0.0.1",
       "http://127.0.0.1:38787 bt 00:11:22:33:44:55 v0.0.1"},
      {"words near the keys", "token inválido; sessão expirada; rural", "token inválido; sessão expirada; rural"},
      {"empty", "", ""},
  };
  // Every case is checked even after one fails, because EXPECT_EQ does not stop the loop.
  for (const auto& c : cases) EXPECT_EQ(redact(c.text), c.expected) << c.label;
}

TEST(Redact, NothingOfTheSecretSurvives) {
  // Whatever the surrounding text, the value itself never appears.
  const char* secrets[] = {"11987654321", "98765-4321", "Flores", "abc.def-123", "s3nh4"};
  // Each output is checked against every secret, not only the one in its own text, so any listed
  // value leaking from any sample fails.
  const char* texts[] = {
      "fone 11987654321.", "tel:11987654321", "(11)98765-4321", "Rua das Flores", "Authorization=Bearer abc.def-123",
      "password: s3nh4",   "'senha'='s3nh4'",
  };
  for (const char* text : texts) {
    const auto out = redact(text);
    for (const char* secret : secrets) EXPECT_EQ(out.find(secret), std::string::npos) << text << " -> " << out;
  }
}

}  // namespace
}  // namespace kuvari::shell::log
