/*
 * Turns the command line into an Options value and supplies the help text. parse_options walks
 * argv once, left to right. Each flag that takes a value consumes the next argument, and numeric
 * values go through to_int with a range chosen per flag. The first unknown flag or bad value ends
 * parsing with a Portuguese error instead of a partial result. Only after the loop does it check
 * what depends on the whole line: a data folder unless help was asked, and the demo password
 * length. usage() takes its defaults from kDefaultAnonKey and store::kDefaultMediaQuotaBytes, so
 * the help text follows those constants.
 */
#include "local-platform/options.h"

#include <fmt/format.h>

#include <cstdlib>

namespace kuvari::local_platform {

// The media default is divided by 1024*1024 so it is shown in megabytes, the unit that
// --media-quota-mb takes.
std::string usage() {
  return fmt::format(
      "kuvari-local-platform [opções]\n"
      "  --host ENDEREÇO            endereço de escuta (padrão 127.0.0.1)\n"
      "  --port N                   porta (0 escolhe uma livre; padrão 8787)\n"
      "  --data-dir PASTA           pasta de dados (obrigatória)\n"
      "  --ui-dir PASTA             interface construída servida em /\n"
      "  --anon-key CHAVE           chave publicável aceita em /auth/v1 (padrão {})\n"
      "  --allow-origin ORIGEM      origem extra para CORS (repetível)\n"
      "  --token-ttl SEGUNDOS       validade do token de acesso (padrão 3600)\n"
      "  --email-min-interval S     intervalo mínimo entre e-mails ao mesmo destinatário (padrão 60)\n"
      "  --media-quota-mb MB        espaço de imagens de cada conta, todas as lojas juntas (padrão {})\n"
      "  --demo                     cria dados de demonstração numa pasta vazia\n"
      "  --demo-email E-MAIL        conta de demonstração (padrão demo@kuvari.local)\n"
      "  --demo-password SENHA      senha da conta de demonstração (padrão kuvari-demo)\n"
      "  --demo-order-every S       novo pedido da vitrine a cada S segundos (padrão 45, ou 10 no perfil busy; 0 "
      "desliga)\n"
      "  --demo-profile PERFIL      com --demo: \"busy\" cria um restaurante movimentado (600 pedidos hoje)\n"
      "  --quiet                    sem registro no stderr\n",
      kDefaultAnonKey, store::kDefaultMediaQuotaBytes / (1024 * 1024));
}

namespace {
// Accepts only a whole base-10 number within [min, max]. strtol stops at the first non-digit, so
// "12x" leaves end on 'x' and fails. The empty string is refused explicitly, because strtol would
// return 0 with end already at the terminator. Values beyond long are clamped by strtol and then
// fail the range check.
Result<int> to_int(const std::string& flag, const std::string& v, int min, int max) {
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || n < min || n > max) return fail(fmt::format("valor inválido para {}: {}", flag, v));
  return static_cast<int>(n);
}
}  // namespace

Result<Options> parse_options(int argc, char** argv) {
  Options o;
  // Config's own default port is 0, which the usage text describes as choosing a free port. The
  // command line defaults to 8787 instead, and an explicit --port 0 brings back the free-port
  // choice.
  o.config.port = 8787;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    // Returns the argument after flag and advances i past it, so the loop never reads a value as a
    // flag. At the end of argv it fails instead of reading beyond argc.
    auto value = [&]() -> Result<std::string> {
      if (i + 1 >= argc) return fail("falta o valor de " + flag);
      return std::string(argv[++i]);
    };
    // Reads the flag's value and range-checks it. A missing value's error is re-wrapped with fail
    // so that both failure paths return Result<int>.
    auto number = [&](int min, int max) -> Result<int> {
      auto v = value();
      if (!v) return fail(v.error());
      return to_int(flag, *v, min, max);
    };
    Result<void> ok;
    // Flags may repeat, and a later one overwrites an earlier value. The exception is
    // --allow-origin, which adds one more origin each time.
    if (flag == "--help" || flag == "-h")
      o.help = true;
    else if (flag == "--demo")
      o.demo = true;
    else if (flag == "--quiet")
      o.config.quiet = true;
    else if (flag == "--host") {
      auto v = value();
      if (!v) return fail(v.error());
      o.config.host = *v;
    } else if (flag == "--port") {
      auto v = number(0, 65535);
      if (!v) return fail(v.error());
      o.config.port = *v;
    } else if (flag == "--data-dir") {
      auto v = value();
      if (!v) return fail(v.error());
      o.config.data_dir = *v;
    } else if (flag == "--ui-dir") {
      auto v = value();
      if (!v) return fail(v.error());
      o.config.ui_dir = *v;
    } else if (flag == "--anon-key") {
      auto v = value();
      if (!v) return fail(v.error());
      o.config.anon_key = *v;
    } else if (flag == "--allow-origin") {
      auto v = value();
      if (!v) return fail(v.error());
      o.config.extra_origins.push_back(*v);
    } else if (flag == "--token-ttl") {
      // Token lifetime in seconds, from one minute up to seven days (604800).
      auto v = number(60, 86400 * 7);
      if (!v) return fail(v.error());
      o.config.token_ttl_seconds = *v;
    } else if (flag == "--email-min-interval") {
      auto v = number(0, 86400);
      if (!v) return fail(v.error());
      o.config.email_min_interval_seconds = *v;
    } else if (flag == "--media-quota-mb") {
      auto v = number(1, 1024 * 1024);
      if (!v) return fail(v.error());
      // Widened to 64 bits before multiplying: the largest accepted value, 1048576 MB, is 2^40
      // bytes, far beyond the range of int.
      o.config.media_quota_bytes = std::int64_t{*v} * 1024 * 1024;
    } else if (flag == "--demo-email") {
      auto v = value();
      if (!v) return fail(v.error());
      o.demo_account.email = *v;
    } else if (flag == "--demo-password") {
      auto v = value();
      if (!v) return fail(v.error());
      o.demo_account.password = *v;
    } else if (flag == "--demo-order-every") {
      auto v = number(0, 86400);
      if (!v) return fail(v.error());
      o.demo_order_every = *v;
    } else if (flag == "--demo-profile") {
      auto v = value();
      if (!v) return fail(v.error());
      // Only "busy" is accepted; the small demo is chosen by leaving demo_profile empty.
      if (*v != "busy") return fail("perfil de demonstração desconhecido: " + *v);
      o.demo_profile = *v;
    } else
      return fail("opção desconhecida: " + flag);
  }
  // --help skips the data-folder check so that usage can be printed with no other flags.
  if (!o.help && o.config.data_dir.empty()) return fail("informe --data-dir");
  // Runs on every parse, not only with --demo. A short --demo-password therefore rejects the whole
  // command line, and the DemoOptions default must itself have at least six characters.
  if (o.demo_account.password.size() < 6) return fail("--demo-password precisa de pelo menos 6 caracteres");
  return o;
}

}  // namespace kuvari::local_platform
