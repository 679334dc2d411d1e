#pragma once
// Thin RAII wrapper over the SQLite C API. Values are always bound, never spliced into SQL.
// One writer connection behind a lock, and a pool of reader connections that WAL lets run beside it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kuvari::local_platform::store {

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// Another writer (a backup, the sqlite3 tool) holds the database longer than a request may wait.
struct Busy : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The disk (or the user's quota on it) has no room for a write.
struct DiskFull : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How long a write waits for the database before giving up with Busy.
inline constexpr std::chrono::milliseconds kBusyWait{2000};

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
  Stmt& bind_list(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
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

// One open SQLite connection.
class Connection {
 public:
  Connection(const std::string& path, bool read_only);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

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

 private:
  sqlite3* db_ = nullptr;
};

// The writer's lock: waits at most kBusyWait, then fails with Busy instead of queueing forever.
class WriterMutex {
 public:
  void lock();
  bool try_lock();
  void unlock();
  bool held_by_this_thread() const { return owner_.load() == std::this_thread::get_id(); }

 private:
  void took();
  std::recursive_timed_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
};

class Db;

// A reader connection borrowed from the pool; it sees what was committed when each statement starts.
// Inside a write section it is the writer itself, so the section reads its own changes.
class Reader {
 public:
  Reader(Db* pool, Connection* conn) : pool_(pool), conn_(conn) {}
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  Stmt prepare(std::string_view sql) { return conn_->prepare(sql); }

 private:
  Db* pool_;  // null when borrowing the writer
  Connection* conn_;
};

class Db {
 public:
  explicit Db(const std::string& path);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // The writer connection: every use holds mutex().
  void exec(std::string_view sql) { writer_->exec(sql); }
  Stmt prepare(std::string_view sql) { return writer_->prepare(sql); }
  template <class... Args>
  void run(std::string_view sql, const Args&... args) {
    writer_->run(sql, args...);
  }
  std::int64_t last_insert_id() const { return writer_->last_insert_id(); }
  int changes() const { return writer_->changes(); }
  WriterMutex& mutex() { return mutex_; }

  // A reader that waits neither for the writer nor for outside writers.
  Reader read();

 private:
  friend class Reader;
  void give_back(Connection* conn);

  std::string path_;
  std::unique_ptr<Connection> writer_;
  WriterMutex mutex_;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::vector<Connection*> idle_;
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
