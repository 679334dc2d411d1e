/*
 * Implements the SQLite layer: Stmt prepares, binds and steps one statement, Connection opens and
 * configures a handle, and Db owns one writer connection plus a growing pool of read-only
 * connections. Every SQLite failure goes through one mapping, so callers can catch Busy and
 * DiskFull apart from other errors. WriterMutex is a recursive timed lock that records its owning
 * thread, which Db::read checks to hand nested reads the writer itself. Transaction issues BEGIN
 * IMMEDIATE, COMMIT and ROLLBACK through the writer, so it belongs inside a held writer lock.
 */
#include "local-platform/store/sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include "base/unique_fd.h"

namespace kuvari::local_platform::store {

namespace {

bool is_busy(int rc) {
  // Extended result codes carry the primary code in the low byte, so SQLITE_BUSY_SNAPSHOT still
  // counts as busy.
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool is_full(sqlite3* db, int rc) {
  int primary = rc & 0xff;
  // A full disk can surface as SQLITE_IOERR with ENOSPC or EDQUOT in errno rather than as
  // SQLITE_FULL, so I/O errors consult the OS error.
  int os_error = primary == SQLITE_IOERR ? sqlite3_system_errno(db) : 0;
  return primary == SQLITE_FULL || os_error == ENOSPC || os_error == EDQUOT;
}

[[noreturn]] void throw_db(sqlite3* db, int rc, std::string_view what) {
  std::string msg = std::string(what) + ": " + sqlite3_errmsg(db);
  if (is_busy(rc)) throw Busy(msg);
  if (is_full(db, rc)) throw DiskFull(msg);
  throw std::runtime_error(msg);
}

// The file exists before SQLite opens it, so it and its -wal and -shm companions are the owner's alone.
void create_private(const std::string& path) {
  // The temporary UniqueFd closes the descriptor at once; mode 0600 applies only when this call
  // creates the file.
  UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
}

}  // namespace

Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
  // Only the first statement in sql is compiled; multi-statement text belongs in Connection::exec.
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) throw_db(db, rc, "prepare");
}

Stmt::~Stmt() {
  sqlite3_finalize(stmt_);
}

Stmt& Stmt::bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::nullptr_t>(value))
    rc = sqlite3_bind_null(stmt_, index);
  else if (auto* i = std::get_if<std::int64_t>(&value))
    rc = sqlite3_bind_int64(stmt_, index, *i);
  else if (auto* d = std::get_if<double>(&value))
    rc = sqlite3_bind_double(stmt_, index, *d);
  else {
    const auto& s = std::get<std::string>(value);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the Value may be destroyed right after
    // binding.
    rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) throw_db(db_, rc, "bind");
  return *this;
}

bool Stmt::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any code other than ROW or DONE throws, so a failing statement never looks like an empty
  // result.
  throw_db(db_, rc, "step");
}

bool Stmt::is_null(int col) const {
  return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}
std::int64_t Stmt::integer(int col) const {
  return sqlite3_column_int64(stmt_, col);
}
double Stmt::real(int col) const {
  return sqlite3_column_double(stmt_, col);
}
std::string Stmt::text(int col) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  // Byte count is read after sqlite3_column_text so it measures the text just returned and keeps
  // embedded NUL bytes; a NULL column reads as an empty string.
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}
std::optional<std::string> Stmt::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}
std::optional<std::int64_t> Stmt::opt_integer(int col) const {
  if (is_null(col)) return std::nullopt;
  return integer(col);
}

Connection::Connection(const std::string& path, bool read_only) {
  // Reader connections skip creating the file; only the writer makes it.
  if (!read_only) create_private(path);
  int rc =
      sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A null handle means SQLite could not allocate one; otherwise the handle exists and still has
    // to be closed.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("open database: " + msg);
  }
  // SQLite itself retries a locked database for up to kBusyWait before reporting busy.
  sqlite3_busy_timeout(db_, static_cast<int>(kBusyWait.count()));
  if (read_only)
    exec("PRAGMA query_only=ON; PRAGMA foreign_keys=ON;");
  else
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Connection::~Connection() {
  sqlite3_close(db_);
}

void Connection::exec(std::string_view sql) {
  // Copied because a string_view need not be NUL-terminated, which sqlite3_exec requires.
  std::string copy(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, copy.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = "exec: " + std::string(err ? err : "unknown");
    sqlite3_free(err);
    if (is_busy(rc)) throw Busy(msg);
    if (is_full(db_, rc)) throw DiskFull(msg);
    throw std::runtime_error(msg);
  }
}

std::int64_t Connection::last_insert_id() const {
  return sqlite3_last_insert_rowid(db_);
}
int Connection::changes() const {
  return sqlite3_changes(db_);
}

void WriterMutex::lock() {
  // A thread that already holds the recursive mutex gets it again at once, so nested write
  // sections such as create inside complete_registration do not wait.
  if (!mutex_.try_lock_for(kBusyWait)) throw Busy("writer lock: waited too long");
  took();
}

bool WriterMutex::try_lock() {
  if (!mutex_.try_lock()) return false;
  took();
  return true;
}

void WriterMutex::took() {
  owner_.store(std::this_thread::get_id());
  ++depth_;
}

void WriterMutex::unlock() {
  // The owner is cleared only when the outermost hold is released, so held_by_this_thread stays
  // true through nested sections.
  if (--depth_ == 0) owner_.store(std::thread::id{});
  mutex_.unlock();
}

Reader::~Reader() {
  if (pool_) pool_->give_back(conn_);
}

Db::Db(const std::string& path) : path_(path), writer_(std::make_unique<Connection>(path, false)) {}

Db::~Db() = default;

Reader Db::read() {
  // A thread inside a write section reads through the writer so it sees its own uncommitted
  // changes; with no pool, nothing is given back.
  if (mutex_.held_by_this_thread()) return Reader(nullptr, writer_.get());
  std::lock_guard lock(pool_mutex_);
  // The pool grows on demand and never shrinks; readers_ owns every connection, while idle_ lists
  // the free ones, reused last-in first-out.
  if (idle_.empty()) {
    readers_.push_back(std::make_unique<Connection>(path_, true));
    idle_.push_back(readers_.back().get());
  }
  auto* conn = idle_.back();
  idle_.pop_back();
  return Reader(this, conn);
}

void Db::give_back(Connection* conn) {
  std::lock_guard lock(pool_mutex_);
  idle_.push_back(conn);
}

Transaction::Transaction(Db& db) : db_(db) {
  // IMMEDIATE takes SQLite's write lock at BEGIN rather than at the first write.
  db_.exec("BEGIN IMMEDIATE");
}
Transaction::~Transaction() {
  if (!done_) {
    try {
      // Errors are swallowed because a destructor must not throw.
      db_.exec("ROLLBACK");
    } catch (...) {
    }
  }
}
void Transaction::commit() {
  db_.exec("COMMIT");
  // done_ is set only after COMMIT succeeds, so a failed COMMIT is followed by a ROLLBACK in the
  // destructor.
  done_ = true;
}

}  // namespace kuvari::local_platform::store
