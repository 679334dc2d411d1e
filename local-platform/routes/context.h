#pragma once
// What a route sees of the platform: the HTTP server to register on, the stores, the sign-in service, the outbox
// and the clock. Routes under /v1/admin/restaurants/{id}/ register through owner_*, which check the caller once.
#include <httplib.h>

#include <functional>
#include <string>

#include "base/result.h"
#include "local-platform/auth/accounts.h"
#include "local-platform/auth/outbox.h"
#include "local-platform/auth/sessions.h"
#include "local-platform/domain/clock.h"
#include "local-platform/http/server.h"
#include "local-platform/store/stores.h"

namespace kuvari::local_platform::routes {

using auth::Caller;

class Context {
 public:
  Context(http::Server& server, store::Db& db, store::Stores& stores, auth::Accounts& accounts,
          auth::Sessions& sessions, auth::Outbox& outbox, domain::Clock clock)
      : server_(server),
        db_(db),
        stores_(stores),
        accounts_(accounts),
        sessions_(sessions),
        outbox_(outbox),
        clock_(std::move(clock)) {}

  using Handler = http::Server::Handler;
  void get(const std::string& pattern, Handler h) { server_.get(pattern, std::move(h)); }
  void post(const std::string& pattern, Handler h) { server_.post(pattern, std::move(h)); }
  void put(const std::string& pattern, Handler h) { server_.put(pattern, std::move(h)); }
  void del(const std::string& pattern, Handler h) { server_.del(pattern, std::move(h)); }

  // The pattern's first group is the restaurant id; the handler runs only for its owner, with that id.
  using OwnerHandler = std::function<void(const httplib::Request&, httplib::Response&, const std::string&)>;
  void owner_get(const std::string& pattern, OwnerHandler h) { server_.get(pattern, owned(std::move(h))); }
  void owner_post(const std::string& pattern, OwnerHandler h) { server_.post(pattern, owned(std::move(h))); }
  void owner_put(const std::string& pattern, OwnerHandler h) { server_.put(pattern, owned(std::move(h))); }
  void owner_del(const std::string& pattern, OwnerHandler h) { server_.del(pattern, owned(std::move(h))); }

  // The signed-in caller of a backend route (401 otherwise).
  Caller require_caller(const httplib::Request& req);

  http::Server& server() { return server_; }
  std::string base_url() const { return server_.base_url(); }
  store::Db& db() { return db_; }
  store::Stores& stores() { return stores_; }
  auth::Accounts& accounts() { return accounts_; }
  auth::Sessions& sessions() { return sessions_; }
  auth::Outbox& outbox() { return outbox_; }
  domain::TimePoint now() const { return clock_(); }

 private:
  Handler owned(OwnerHandler h);

  http::Server& server_;
  store::Db& db_;
  store::Stores& stores_;
  auth::Accounts& accounts_;
  auth::Sessions& sessions_;
  auth::Outbox& outbox_;
  domain::Clock clock_;
};

}  // namespace kuvari::local_platform::routes
