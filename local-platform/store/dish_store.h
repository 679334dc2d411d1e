#pragma once
// Dishes as stored: the row, its composition (ingredients, choice and add-on groups) and the images it owns.
#include <optional>
#include <set>
#include <string>

#include "base/result.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/media_store.h"
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::store {

class DishStore {
 public:
  DishStore(Db& db, domain::Clock clock, MediaStore& media) : db_(db), clock_(std::move(clock)), media_(media) {}

  Json list(const std::string& restaurant_id);
  std::optional<Json> find(const std::string& restaurant_id, const std::string& dish_id);
  // A new dish record with its defaults and a fresh id.
  Json blank(const std::string& restaurant_id);
  // Saves the dish; the uploads in fresh_images become the dish's. Answers the stored dish.
  Json create(const std::string& restaurant_id, Json dish, const std::set<std::string>& fresh_images);
  // As create; images the dish no longer uses are deleted.
  Json update(const std::string& restaurant_id, Json dish, const std::set<std::string>& fresh_images);
  void remove(const std::string& restaurant_id, const std::string& dish_id);

 private:
  void save(const std::string& rid, Json& dish, const std::set<std::string>& fresh_images, bool creating);
  void link_images(Json& node);

  Db& db_;
  domain::Clock clock_;
  MediaStore& media_;
};

// Keys of every image a record (dish, entry) refers to.
std::set<std::string> image_keys(const Json& record);
// True when an entry (dish, group, option) is offered now.
bool offered(const Json& entry, const std::string& now_iso);

}  // namespace kuvari::local_platform::store
