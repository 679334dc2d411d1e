#pragma once
// Failures of a request, carried as exceptions inside a handler and answered as JSON by the wrapper.
#include <stdexcept>
#include <string>

namespace kuvari::local_platform::http {

// Backend failure: answered as {"error": message}.
struct ApiError : std::runtime_error {
  int status;
  ApiError(int s, const std::string& message) : std::runtime_error(message), status(s) {}
};

inline ApiError bad_request(const std::string& m) {
  return {400, m};
}
inline ApiError not_found(const std::string& m) {
  return {404, m};
}
inline ApiError conflict(const std::string& m) {
  return {409, m};
}

inline const char* kUnauthorized = "Sessão expirada ou ausente. Entre novamente para continuar.";
inline const char* kForbiddenRestaurant = "Você não tem permissão para acessar este restaurante.";
inline const char* kInternal = "Erro interno do servidor. Tente novamente.";
inline const char* kTooLarge = "O conteúdo enviado é grande demais.";
inline const char* kBusy = "O banco de dados está ocupado por outro programa. Tente novamente em instantes.";
inline const char* kDiskFull = "Disco cheio: libere espaço";
inline const char* kTooDeep = "Corpo da requisição inválido: JSON aninhado demais.";

}  // namespace kuvari::local_platform::http
