// Dishes and their images over HTTP.
#include <gtest/gtest.h>

#include <filesystem>

#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using testing::sao_paulo;
using testing::TestPlatform;

// Each body breaks one editor rule, and the server must answer 400 with that rule's exact message
// text.
TEST(ApiMenu, DishesAreValidatedLikeTheEditor) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string base = "/v1/admin/restaurants/" + rid + "/dishes";
  // An add-on option that allows up to two of itself, used by both add-on group cases.
  Json addon_option = {{"name", "Bacon"}, {"min_select", 0}, {"max_select", 2}};
  struct Case {
    Json body;
    const char* message;
  } cases[] = {
      {{{"category", "hamburger"}, {"price_cents", 100}}, "Campo nome do prato obrigatório."},
      {{{"name", "X"}, {"category", "pizza"}, {"price_cents", 100}}, "Categoria do prato desconhecida."},
      {{{"name", "X"}, {"category", "hamburger"}, {"price_cents", -1}}, "Campo preço inválido."},
      {{{"name", "X"},
        {"category", "hamburger"},
        {"price_cents", 100},
        {"choice_groups", {{{"title", "Ponto"}, {"options", {{{"name", "Único"}}}}}}}},
       "Preencha o título e pelo menos 2 opções em cada grupo de escolha."},
      {{{"name", "X"},
        {"category", "hamburger"},
        {"price_cents", 100},
        {"addon_groups", {{{"title", "Extras"}, {"min_select", 0}, {"max_select", 1}, {"options", {addon_option}}}}}},
       "No grupo \"Extras\", a soma dos máximos dos itens (2) não pode ser maior que o máximo do grupo (1). Aumente o "
       "máximo do grupo ou reduza o máximo de algum item."},
      {{{"name", "X"},
        {"category", "hamburger"},
        {"price_cents", 100},
        {"addon_groups", {{{"title", "Extras"}, {"min_select", 2}, {"max_select", 1}, {"options", {addon_option}}}}}},
       "No grupo \"Extras\", o máximo do grupo (1) precisa ser maior ou igual ao mínimo (2)."},
  };
  // The last case breaks two rules at once: the group minimum is above its maximum, and the option
  // maximums add up to more than the group's. The expected message is the min/max one, so that
  // check runs first.
  for (const auto& c : cases) {
    auto r = t.call("POST", base, c.body, token);
    EXPECT_EQ(r.status, 400) << c.body.dump();
    EXPECT_EQ(r.body["error"], c.message);
  }
}

// Follows a dish through its life: created as a draft, published, paused until a time, available
// again once that time passes, then deleted.
TEST(ApiMenu, CreateUpdatePauseAndDelete) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string base = "/v1/admin/restaurants/" + rid + "/dishes";
  auto created = t.call("POST", base,
                        {{"name", " Açaí "},
                         {"category", "acai"},
                         {"price_cents", 1990},
                         {"cost_cents", 700},
                         {"available", true},
                         {"ingredients", {{{"name", "Açaí"}, {"amount", 0}, {"unit", ""}, {"mandatory", true}}}}},
                        token);
  ASSERT_EQ(created.status, 201) << created.body.dump();
  auto dish = created.body;
  // The name was sent with surrounding spaces and comes back trimmed.
  EXPECT_EQ(dish["name"], "Açaí");
  EXPECT_EQ(dish["status"], "draft");
  EXPECT_EQ(dish["effective_available"], false);  // a draft is not on the menu
  // An ingredient amount of 0 is stored as 1, and an empty unit as "un".
  EXPECT_EQ(dish["ingredients"][0]["amount"], 1);
  EXPECT_EQ(dish["ingredients"][0]["unit"], "un");
  const std::string path = base + "/" + dish["id"].get<std::string>();
  // A partial PUT changes only the fields sent, which the next checks confirm.
  auto published = t.call("PUT", path, {{"status", "published"}}, token).body;
  EXPECT_EQ(published["effective_available"], true);
  EXPECT_EQ(published["price_cents"], 1990);
  EXPECT_EQ(published["ingredients"].size(), 1u);  // untouched fields stay
  // The pause ends at 03:00 UTC on the 11th, which the test clock's local São Paulo time counts as
  // midnight.
  auto paused = t.call("PUT", path, {{"unavailable_until", "2026-03-11T03:00:00.000Z"}}, token).body;
  EXPECT_EQ(paused["effective_available"], false);
  // One minute past local midnight the pause has ended, so the dish is available again without any
  // write.
  t.set_now(sao_paulo(11, 0, 1));
  EXPECT_EQ(t.call("GET", base, nullptr, token).body[0]["effective_available"], true);
  EXPECT_EQ(t.call("DELETE", path, nullptr, token).status, 204);
  // Deleting returns 204 and empties the list; a later PUT on the same id finds nothing and gets
  // 404.
  EXPECT_TRUE(t.call("GET", base, nullptr, token).body.empty());
  EXPECT_EQ(t.call("PUT", path, {{"name", "Y"}}, token).status, 404);
}

// Files never go into a save request directly. The editor asks for an upload address, PUTs the
// bytes there, then names the stored key in the dish.
TEST(ApiMenu, ImagesGoThroughPresignedUploads) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string base = "/v1/admin/restaurants/" + rid;
  // image/gif is not an accepted type; it is refused as soon as the address is asked for.
  EXPECT_EQ(t.call("POST", base + "/media/presign", {{"purpose", "dish"}, {"content_type", "image/gif"}}, token).status,
            400);
  auto presign = [&] {
    return t
        .call("POST", base + "/media/presign",
              {{"purpose", "dish"}, {"content_type", "image/png"}, {"filename", "x.png"}}, token)
        .body;
  };
  auto first = presign();
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
  httplib::Client c(t.url());
  // Strips the server's own URL, so the client gets the path together with its query.
  auto upload_path = first["upload_url"].get<std::string>().substr(t.url().size());
  // Bytes and declared type are both checked: GIF bytes under a PNG type fail, and so do PNG bytes
  // under a JPEG type. Neither failure uses up the address, since a valid PUT to it follows.
  EXPECT_EQ(c.Put(upload_path, std::string("GIF89a"), "image/png")->status, 400);  // not a PNG
  EXPECT_EQ(c.Put(upload_path, png, "image/jpeg")->status, 400);                   // wrong type
  // An upload path with an unknown token is refused with 403.
  EXPECT_EQ(c.Put("/storage/v1/upload?token=forged", png, "image/png")->status, 403);
  ASSERT_EQ(c.Put(upload_path, png, "image/png")->status, 200);
  auto read = c.Get(first["read_url"].get<std::string>().substr(t.url().size()));
  // Reading back returns the exact bytes and the type given at upload.
  EXPECT_EQ(read->body, png);
  EXPECT_EQ(read->get_header_value("Content-Type"), "image/png");

  Json image = {{"storage_key", first["storage_key"]}, {"url", first["read_url"]}, {"content_type", "image/png"}};
  auto dish = t.call("POST", base + "/dishes",
                     {{"name", "Com foto"}, {"category", "combo"}, {"price_cents", 100}, {"new_image", image}}, token)
                  .body;
  EXPECT_EQ(dish["image_url"], first["read_url"]);
  // A saved image survives a discard; an unsaved one does not.
  auto second = presign();
  c.Put(second["upload_url"].get<std::string>().substr(t.url().size()), png, "image/png");
  auto discard =
      t.call("DELETE", base + "/media", {{"storage_keys", {first["storage_key"], second["storage_key"]}}}, token);
  // Of the two keys, only the unsaved second upload is deleted; first is in use by the dish.
  EXPECT_EQ(discard.body["deleted"], 1);
  EXPECT_EQ(c.Get(first["read_url"].get<std::string>().substr(t.url().size()))->status, 200);
  EXPECT_EQ(c.Get(second["read_url"].get<std::string>().substr(t.url().size()))->status, 404);
  // Removing the photo from the dish deletes it.
  t.call("PUT", base + "/dishes/" + dish["id"].get<std::string>(), {{"clear_image", true}}, token);
  EXPECT_EQ(c.Get(first["read_url"].get<std::string>().substr(t.url().size()))->status, 404);

  auto logo = presign();
  // The logo address was never uploaded to, and the reference carries only its key; the save is
  // refused with 400.
  EXPECT_EQ(t.call("PUT", base + "/profile", {{"new_logo", {{"storage_key", logo["storage_key"]}}}}, token).status,
            400);
}

// Covers three clean-ups: a replaced option photo is deleted at once, an upload that no record
// took is deleted after a day, and deleting a dish deletes the photos it still used.
TEST(ApiMenu, UnusedUploadsExpireAndDishesKeepOnlyTheirPhotos) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string base = "/v1/admin/restaurants/" + rid;
  httplib::Client c(t.url());
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
  auto path_of = [&](const Json& url) { return url.get<std::string>().substr(t.url().size()); };
  // Uploaded files live under the configured data directory in media/, named by their storage key,
  // which lets the test check the disk directly.
  auto file_of = [&](const Json& key) { return t.platform().config().data_dir / "media" / key.get<std::string>(); };
  // Presigns an address and uploads kPng to it, expecting 200; returns the presign body with its
  // key and URLs.
  auto upload = [&] {
    auto p =
        t.call("POST", base + "/media/presign", {{"purpose", "ingredient"}, {"content_type", "image/png"}}, token).body;
    EXPECT_EQ(c.Put(path_of(p["upload_url"]), png, "image/png")->status, 200);
    return p;
  };
  auto image = [](const Json& p) {
    return Json{{"storage_key", p["storage_key"]}, {"url", p["read_url"]}, {"content_type", "image/png"}};
  };

  auto unused = upload();
  // The first PUT used up the address, so a second PUT to it is refused with 403.
  EXPECT_EQ(c.Put(path_of(unused["upload_url"]), png, "image/png")->status, 403);  // an upload address works once
  auto a = upload(), b = upload();
  Json option_a = {{"name", "Ao ponto"}, {"new_image", image(a)}};
  auto dish = t.call("POST", base + "/dishes",
                     {{"name", "Bife"},
                      {"category", "steak"},
                      {"price_cents", 100},
                      {"choice_groups", {{{"title", "Ponto"}, {"options", {option_a, {{"name", "Bem passado"}}}}}}}},
                     token)
                  .body;
  // An option's photo is recorded by its storage key, which becomes its image_media_id.
  auto option_id = dish["choice_groups"][0]["options"][0]["image_media_id"];
  ASSERT_EQ(option_id, a["storage_key"]);
  // The option's photo is replaced: the old file goes, the new one stays.
  Json option_b = {{"name", "Ao ponto"}, {"new_image", image(b)}};
  auto updated =
      t.call("PUT", base + "/dishes/" + dish["id"].get<std::string>(),
             {{"choice_groups", {{{"title", "Ponto"}, {"options", {option_b, {{"name", "Bem passado"}}}}}}}}, token);
  ASSERT_EQ(updated.status, 200);
  // Replacing the option's image deletes file a from disk right away instead of waiting for
  // expiry.
  EXPECT_FALSE(std::filesystem::exists(file_of(a["storage_key"])));
  EXPECT_TRUE(std::filesystem::exists(file_of(b["storage_key"])));

  // A day later an upload no record took is gone, file included; saved photos stay.
  auto never_sent =
      t.call("POST", base + "/media/presign", {{"purpose", "dish"}, {"content_type", "image/png"}}, token).body;
  // The clock moves from 12:00 on the 10th to 12:30 on the 11th, 24.5 hours on, past the day an
  // unsaved upload is kept.
  t.set_now(sao_paulo(11, 12, 30));
  // One more request is made at the new time before checking that the expired file has gone.
  upload();
  EXPECT_FALSE(std::filesystem::exists(file_of(unused["storage_key"])));
  EXPECT_EQ(c.Get(path_of(unused["read_url"]))->status, 404);
  // An address presigned before the jump but never used has expired too.
  EXPECT_EQ(c.Put(path_of(never_sent["upload_url"]), png, "image/png")->status, 403);
  EXPECT_EQ(c.Get(path_of(b["read_url"]))->status, 200);

  // Deleting the dish removes the photos it still used.
  t.call("DELETE", base + "/dishes/" + dish["id"].get<std::string>(), nullptr, token);
  // b was the option's current photo, so deleting the dish removes its file.
  EXPECT_FALSE(std::filesystem::exists(file_of(b["storage_key"])));
}

}  // namespace
}  // namespace kuvari::local_platform
