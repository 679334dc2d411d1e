#pragma once
// Thin RAII wrapper over the SQLite C API. Values are always bound, never spliced into SQL.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kuvari::local_platform::store {

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class Stmt {
 public:
  Stmt(sqlite3* db, std::string_view sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& bind(int index, const Value& value);
  template <class... Args>
  Stmt& bind_all(const Args&... args) {
    int i = 1;
    (bind(i++, to_value(args)), ...);
    return *this;
  }
  // True while a row is available.
  bool step();
  void run() {
    while (step()) {
    }
  }

  bool is_null(int col) const;
  std::int64_t integer(int col) const;
  double real(int col) const;
  std::string text(int col) const;
  std::optional<std::string> opt_text(int col) const;
  std::optional<std::int64_t> opt_integer(int col) const;

  static Value to_value(std::nullptr_t) { return nullptr; }
  static Value to_value(bool v) { return std::int64_t{v ? 1 : 0}; }
  static Value to_value(int v) { return std::int64_t{v}; }
  static Value to_value(long v) { return std::int64_t{v}; }
  static Value to_value(long long v) { return std::int64_t{v}; }
  static Value to_value(unsigned v) { return std::int64_t{v}; }
  static Value to_value(double v) { return v; }
  static Value to_value(const char* v) { return std::string(v); }
  static Value to_value(const std::string& v) { return v; }
  static Value to_value(std::string_view v) { return std::string(v); }
  static Value to_value(const Value& v) { return v; }
  template <class T>
  static Value to_value(const std::optional<T>& v) {
    return v ? to_value(*v) : Value{nullptr};
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Db {
 public:
  explicit Db(const std::string& path);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void exec(std::string_view sql);
  Stmt prepare(std::string_view sql) { return Stmt(db_, sql); }
  template <class... Args>
  void run(std::string_view sql, const Args&... args) {
    Stmt s(db_, sql);
    s.bind_all(args...);
    s.run();
  }
  std::int64_t last_insert_id() const;
  int changes() const;
  // One connection for the whole server: every use holds this lock.
  std::recursive_mutex& mutex() { return mutex_; }

 private:
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
};

// Commits on commit(), rolls back when left without it.
class Transaction {
 public:
  explicit Transaction(Db& db);
  ~Transaction();
  void commit();

 private:
  Db& db_;
  bool done_ = false;
};

}  // namespace kuvari::local_platform::store
