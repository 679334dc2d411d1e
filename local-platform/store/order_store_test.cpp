// Stores on a real database without HTTP: races between requests and a second writer on the same file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <latch>
#include <thread>

#include "base/testing/temp_dir.h"
#include "local-platform/store/errors.h"
#include "local-platform/store/migrations.h"
#include "local-platform/store/stores.h"

namespace kuvari::local_platform::store {
namespace {

namespace fs = std::filesystem;

// Each fixture gets its own temporary directory and migrated database file, with one user, one
// restaurant that accepts cash and one published dish at 900 cents.
struct Fixture {
  kuvari::testing_support::TempDir temp{"kuvari-store-test"};
  fs::path dir = temp.path();
  std::unique_ptr<Db> db;
  std::unique_ptr<Stores> stores;
  std::string rid, dish_id;

  Fixture() {
    db = std::make_unique<Db>((dir / "platform.sqlite3").string());
    migrate(*db);
    stores = std::make_unique<Stores>(*db, domain::system_clock(), dir / "media", kDefaultMediaQuotaBytes);
    {
      std::lock_guard lock(db->mutex());
      db->run(
          "INSERT INTO users (id, email, password_hash, created_at, updated_at) VALUES ('u1', 'a@b.c', '', '', '')");
    }
    NewRestaurant r;
    r.trade_name = "Loja";
    r.slug = "loja-teste";
    rid = stores->restaurants.complete_registration({"u1", "a@b.c", "Ana", "12345678901", "11987654321"}, r)
              .restaurant_id;
    stores->profiles.save_payments(rid, Json::array({"CASH"}), "");
    auto dish = stores->dishes.blank(rid);
    dish.update({{"name", "Pastel"}, {"category", "portion"}, {"price_cents", 900}, {"status", "published"}});
    dish_id = stores->dishes.create(rid, dish, {})["id"].get<std::string>();
  }
  // The stores go before the Db they hold references to.
  ~Fixture() {
    stores.reset();
    db.reset();
  }

  // Builds a counter order and moves it to delivering, the one state from which both cancel and
  // delivered are allowed.
  Json delivering_order() {
    store::NewOrder wanted;
    wanted.customer_name = "Bia";
    wanted.payment_method_code = "CASH";
    wanted.items.push_back({.dish_id = dish_id, .quantity = 1});
    auto order = stores->orders.create(rid, wanted, "counter");
    auto id = order["id"].get<std::string>();
    stores->orders.change_status(rid, id, "preparing", std::nullopt);
    return stores->orders.change_status(rid, id, "delivering", std::nullopt);
  }
};

// The outcome of one request: its answer, or the status of its refusal.
struct Outcome {
  int status = 0;
  Json body;
};

// Conflict is caught first and becomes 409; any other Refusal becomes 400; every other exception
// propagates to the test.
template <class F>
Outcome attempt(F&& f) {
  try {
    return {200, f()};
  } catch (const store::Conflict&) {
    return {409, nullptr};
  } catch (const store::Refusal&) {
    return {400, nullptr};
  }
}

// Sixty rounds because the interleaving differs from run to run; either request may win, but
// exactly one must, and the stored status must match the winner.
TEST(OrderStore, CancelRacingDeliveredHasOneWinnerAndTheLoserGetsAConflict) {
  Fixture f;
  int cancels_won = 0, deliveries_won = 0;
  for (int round = 0; round < 60; ++round) {
    auto order = f.delivering_order();
    auto id = order["id"].get<std::string>();
    auto confirmation = std::to_string(order["daily_number"].get<std::int64_t>());
    // Both threads wait here so their requests start as close together as possible.
    std::latch start(2);
    Outcome cancel, deliver;
    std::thread a([&] {
      start.arrive_and_wait();
      cancel = attempt([&] { return f.stores->orders.cancel(f.rid, id, confirmation, "customer_unavailable", ""); });
    });
    std::thread b([&] {
      start.arrive_and_wait();
      deliver = attempt([&] { return f.stores->orders.change_status(f.rid, id, "delivered", std::nullopt); });
    });
    a.join();
    b.join();
    auto stored = f.stores->orders.one(f.rid, id)["status"];
    if (cancel.status == 200) {
      ++cancels_won;
      EXPECT_EQ(cancel.body["status"], "canceled") << "round " << round;
      EXPECT_EQ(deliver.status, 409) << "round " << round;
      EXPECT_EQ(stored, "canceled");
    } else {
      ++deliveries_won;
      EXPECT_EQ(cancel.status, 409) << "round " << round;
      EXPECT_EQ(deliver.status, 200) << "round " << round;
      EXPECT_EQ(deliver.body["status"], "delivered");
      EXPECT_EQ(stored, "delivered");
    }
  }
  // Each round must have counted exactly one winner.
  EXPECT_EQ(cancels_won + deliveries_won, 60);
}

// Another program (a backup, the sqlite3 tool) holding a write transaction on the same file.
struct OutsideWriter {
  sqlite3* conn = nullptr;
  explicit OutsideWriter(const fs::path& file) {
    sqlite3_open(file.c_str(), &conn);
    sqlite3_exec(conn, "BEGIN IMMEDIATE; UPDATE restaurants SET about = 'fora';", nullptr, nullptr, nullptr);
  }
  ~OutsideWriter() {
    sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(conn);
  }
};

// Reads still see the committed rows while the outside transaction is open, but both the status
// step and the store status sync, which write, report Busy.
TEST(OrderStore, AnOutsideWriterLeavesReadsFreeAndMakesWritesBusy) {
  Fixture f;
  auto order = f.delivering_order();
  OutsideWriter outside(f.dir / "platform.sqlite3");
  EXPECT_EQ(f.stores->orders.one(f.rid, order["id"].get<std::string>())["status"], "delivering");
  EXPECT_EQ(f.stores->dishes.list(f.rid).size(), 1u);
  EXPECT_THROW(f.stores->orders.change_status(f.rid, order["id"].get<std::string>(), "delivered", std::nullopt), Busy);
  EXPECT_THROW(f.stores->status.sync(f.rid), Busy);
}

}  // namespace
}  // namespace kuvari::local_platform::store
