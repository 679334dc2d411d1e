// Uploaded images over HTTP: who owns a stored file, one use per upload address, and the storage quota.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using testing::sao_paulo;
using testing::TestPlatform;

// Starts with the eight-byte signature a PNG file begins with, then six filler bytes, so
// kPng.size() is 14, which the quota test's arithmetic relies on.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

// Helpers bound to one restaurant's media routes. t must stay declared before c: aggregate
// initialisation fills members in declaration order, and c's initialiser reads t.url().
struct Uploads {
  TestPlatform& t;
  std::string token, base;
  httplib::Client c{t.url()};

  // Asks the server for a fresh upload address; the returned body carries upload_url, read_url and
  // storage_key.
  Json presign(const char* purpose = "dish") {
    return t.call("POST", base + "/media/presign", {{"purpose", purpose}, {"content_type", "image/png"}}, token).body;
  }
  // Server URLs are absolute, while httplib::Client wants a path, so the server's own prefix is
  // cut off; a URL not starting with that prefix would give a wrong path.
  std::string path_of(const Json& url) { return url.get<std::string>().substr(t.url().size()); }
  // Returns the HTTP status, or -1 when no response arrived at all.
  int put(const Json& presigned, const std::string& bytes = kPng) {
    auto r = c.Put(path_of(presigned["upload_url"]), bytes, "image/png");
    return r ? r->status : -1;
  }
  // Returns a presigned address that has already taken one successful upload, so a record can
  // refer to it.
  Json uploaded() {
    auto p = presign();
    EXPECT_EQ(put(p), 200);
    return p;
  }
  // Builds the reference a save request uses for an uploaded file: its key, read URL and type.
  static Json image(const Json& p) {
    return {{"storage_key", p["storage_key"]}, {"url", p["read_url"]}, {"content_type", "image/png"}};
  }
};

// Eight threads PUT different bytes to one upload address at the same moment; exactly one must win
// with 200, and the other seven get 403.
TEST(ApiMedia, AnUploadAddressTakesOneUploadEvenWhenUsedConcurrently) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  Uploads u{t, token, "/v1/admin/restaurants/" + rid};
  auto p = u.presign();
  constexpr int kRacers = 8;
  // Every thread waits at the latch until all eight have arrived, so the PUTs start together
  // instead of one after another.
  std::latch start(kRacers);
  std::vector<int> statuses(kRacers);
  std::vector<std::thread> racers;
  for (int i = 0; i < kRacers; ++i)
    racers.emplace_back([&, i] {
      // Each thread uses its own client instead of the shared one in u.
      httplib::Client c(t.url());
      start.arrive_and_wait();
      auto r = c.Put(u.path_of(p["upload_url"]), kPng + std::to_string(i), "image/png");
      // Each thread writes only its own slot, so the vector needs no lock; the joins below make
      // the writes visible before the counts.
      statuses[static_cast<std::size_t>(i)] = r ? r->status : -1;
    });
  for (auto& r : racers) r.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 403), kRacers - 1);
}

// Once a file is saved on one dish, every other record that names it is refused with 409 Conflict.
TEST(ApiMedia, AStoredFileBelongsToOneRecord) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  Uploads u{t, token, "/v1/admin/restaurants/" + rid};
  auto photo = u.uploaded();
  Json dish = {{"name", "Bife"}, {"category", "steak"}, {"price_cents", 100}, {"new_image", Uploads::image(photo)}};
  auto first = t.call("POST", u.base + "/dishes", dish, token);
  ASSERT_EQ(first.status, 201);

  // Another dish, an ingredient of it, or the logo cannot take the first dish's file.
  dish["name"] = "Outro bife";
  EXPECT_EQ(t.call("POST", u.base + "/dishes", dish, token).status, 409);
  Json ingredient = {{"name", "Sal"}, {"new_image", Uploads::image(photo)}};
  EXPECT_EQ(
      t.call("POST", u.base + "/dishes",
             {{"name", "Salada"}, {"category", "portion"}, {"price_cents", 100}, {"ingredients", {ingredient}}}, token)
          .status,
      409);
  EXPECT_EQ(t.call("PUT", u.base + "/profile", {{"new_logo", Uploads::image(photo)}}, token).status, 409);
  // Saving the same dish again with its own file is fine.
  auto id = first.body["id"].get<std::string>();
  EXPECT_EQ(t.call("PUT", u.base + "/dishes/" + id, {{"new_image", Uploads::image(photo)}}, token).status, 200);
  // The file is still served after the re-save, so saving its own record again did not delete it.
  EXPECT_EQ(u.c.Get(u.path_of(photo["read_url"]))->status, 200);
}

// A save refused by validation must not mark its upload as used: the same file can then be saved
// elsewhere, or discarded.
TEST(ApiMedia, ARefusedSaveLeavesItsUploadUnsaved) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  Uploads u{t, token, "/v1/admin/restaurants/" + rid};
  auto photo = u.uploaded();
  Json bad = {{"name", "Bife"},
              {"category", "steak"},
              {"price_cents", 100},
              {"new_image", Uploads::image(photo)},
              {"choice_groups", {{{"title", "Ponto"}, {"options", Json::array()}}}}};
  // A choice group with no options fails validation, since the editor requires at least two.
  ASSERT_EQ(t.call("POST", u.base + "/dishes", bad, token).status, 400);
  // Still an unsaved upload: the editor may discard it, and another save may take it.
  bad.erase("choice_groups");
  EXPECT_EQ(t.call("POST", u.base + "/dishes", bad, token).status, 201);

  auto other = u.uploaded();
  bad["new_image"] = Uploads::image(other);
  bad["choice_groups"] = {{{"title", "Ponto"}, {"options", Json::array()}}};
  ASSERT_EQ(t.call("POST", u.base + "/dishes", bad, token).status, 400);
  auto discarded = t.call("DELETE", u.base + "/media", {{"storage_keys", {other["storage_key"]}}}, token);
  // Discard deletes only unsaved uploads, so deleted being 1 shows that the refused save left this
  // one unsaved.
  EXPECT_EQ(discarded.body["deleted"], 1);
}

// With a 1 MiB quota (1 048 576 bytes), big is 14 + 614 400 = 614 414 bytes. One fits; a second
// would reach 1 228 828 and is refused with 413.
TEST(ApiMedia, EachRestaurantHasAStorageQuota) {
  TestPlatform t(sao_paulo(10, 12, 0), [](Config& c) { c.media_quota_bytes = 1024 * 1024; });
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  Uploads u{t, token, "/v1/admin/restaurants/" + rid};
  const std::string big = kPng + std::string(600 * 1024, 'x');
  auto first = u.presign();
  ASSERT_EQ(u.put(first, big), 200);
  auto second = u.presign();
  auto over = u.c.Put(u.path_of(second["upload_url"]), big, "image/png");
  ASSERT_EQ(over->status, 413);
  EXPECT_NE(Json::parse(over->body)["error"].get<std::string>().find("limite de 1 MB"), std::string::npos);
  EXPECT_EQ(u.put(second), 200);  // a refused upload does not spend its address; a small one still fits

  // Exactly full: no new upload address either.
  auto fill = kPng + std::string(1024 * 1024 - big.size() - 2 * kPng.size(), 'x');
  ASSERT_EQ(u.put(u.presign(), fill), 200);
  // At exactly the quota, even asking for an address is refused, before any bytes are sent.
  auto refused = t.call("POST", u.base + "/media/presign", {{"purpose", "dish"}, {"content_type", "image/png"}}, token);
  EXPECT_EQ(refused.status, 413);

  // Other restaurants have their own room; discarding frees this one's.
  auto [token_b, rid_b] = t.new_owner("bia@example.com", "loja-da-bia");
  Uploads other{t, token_b, "/v1/admin/restaurants/" + rid_b};
  EXPECT_EQ(other.put(other.presign(), big), 200);
  // Discarding first frees 614 414 bytes and leaves 434 162 in use, so another big upload ends at
  // exactly 1 048 576 and is accepted.
  t.call("DELETE", u.base + "/media", {{"storage_keys", {first["storage_key"]}}}, token);
  EXPECT_EQ(u.put(u.presign(), big), 200);
}

// The quota counts every restaurant of the same owner together, and the number of restaurants each
// owner may create is capped.
TEST(ApiMedia, TheQuotaIsTheOwnersAcrossTheirRestaurantsAndRestaurantsAreCapped) {
  TestPlatform t(sao_paulo(10, 12, 0), [](Config& c) { c.media_quota_bytes = 1024 * 1024; });
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  auto second = t.call("POST", "/v1/admin/restaurants", {{"trade_name", "Segunda Loja"}}, token);
  ASSERT_EQ(second.status, 201);
  Uploads first_shop{t, token, "/v1/admin/restaurants/" + rid};
  Uploads second_shop{t, token, "/v1/admin/restaurants/" + second.body["id"].get<std::string>()};
  const std::string big = kPng + std::string(600 * 1024, 'x');
  ASSERT_EQ(first_shop.put(first_shop.presign(), big), 200);
  // A new restaurant brings no new room: the owner's images already fill most of it.
  auto over = second_shop.c.Put(second_shop.path_of(second_shop.presign()["upload_url"]), big, "image/png");
  ASSERT_EQ(over->status, 413);
  EXPECT_NE(Json::parse(over->body)["error"].get<std::string>().find("A conta atingiu o limite de 1 MB"),
            std::string::npos);

  // Nor can restaurants be made without end.
  for (int n = 3; n <= store::kMaxRestaurantsPerOwner; ++n)
    ASSERT_EQ(t.call("POST", "/v1/admin/restaurants", {{"trade_name", fmt::format("Loja {}", n)}}, token).status, 201)
        << n;
  auto refused = t.call("POST", "/v1/admin/restaurants", {{"trade_name", "Mais Uma"}}, token);
  EXPECT_EQ(refused.status, 409);
  // The expected message names ten restaurants, so it matches only while the constant is 10.
  EXPECT_EQ(refused.body["error"], "Esta conta já tem 10 restaurantes, o máximo permitido.");
  EXPECT_EQ(t.call("GET", "/v1/admin/me/restaurants", nullptr, token).body.size(),
            static_cast<std::size_t>(store::kMaxRestaurantsPerOwner));
}

}  // namespace
}  // namespace kuvari::local_platform
