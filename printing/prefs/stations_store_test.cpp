/*
 * Exercises the station commands inside a temporary home. The tests cover the single default
 * station when no file exists, the pretty-printed file a save writes, which lists are refused and
 * with what message, strict decoding of arguments, lenient reading of damaged files back to the
 * default, and the stations flag that print_get_prefs adds once the list differs from the default.
 */
#include "printing/prefs/stations_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "printing/common/testing/command_caller.h"
#include "printing/common/testing/temp_home.h"
#include "printing/prefs/prefs_commands.h"
#include "printing/prefs/stations_commands.h"

namespace kuvari::printing::prefs {
namespace {

// The reply for the built-in default: one station with one copy, no categories and no destination.
// It is also what load_stations reports for a missing or unusable file.
constexpr const char* kDefault = R"([{"name":"Cozinha","copies":1,"categories":[]}])";
// Two valid stations that use the optional fields: a backup queue on the first, and on the second
// an explicit destination, a 58 paper width and categories that no other station claims.
constexpr const char* kTwo =
    R"([{"name":"Cozinha","copies":2,"categories":[],"backup":{"transport":"cups","target":"Reserva"}},)"
    R"({"name":"Bar","destination":{"transport":"cups","target":"Bar"},"paperWidth":58,"copies":1,)"
    R"("categories":["beer","soda"]}])";

class StationsCommands : public testing::Test {
 protected:
  Result<Json> call(const char* name, const std::string& args) { return commands_.call(name, Json::parse(args)); }
  // Wraps the raw list text as the stations argument of print_set_stations.
  Result<Json> set(const std::string& stations) {
    return call("print_set_stations", R"({"stations":)" + stations + "}");
  }
  std::string get() { return call("print_get_stations", "{}")->dump(); }
  // Takes the path from kStationsFile itself, the same record the store reads and writes.
  std::filesystem::path file() const { return *kStationsFile.path(); }

  testing_support::TempHome home_;
  testing_support::CommandCaller commands_{stations_commands()};
};

TEST_F(StationsCommands, WithoutFileOneKitchenOnTheDefaultPrinter) {
  EXPECT_EQ(get(), kDefault);
  // Reading the default must not create the file.
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(StationsCommands, SetWritesThePrettyFileAndGetReadsItBack) {
  auto stored = set(kTwo);
  ASSERT_TRUE(stored) << stored.error();
  // Comparing dumps of parsed JSON makes the check independent of the spacing in kTwo.
  EXPECT_EQ(stored->dump(), Json::parse(kTwo).dump());
  EXPECT_EQ(get(), Json::parse(kTwo).dump());
  auto text = printing::read_text_file(file());
  ASSERT_TRUE(text);
  // The file wraps the list in a top-level stations object, is indented by two spaces per level
  // and has no trailing newline.
  EXPECT_TRUE(text->starts_with("{\n  \"stations\": [\n    {\n      \"name\": \"Cozinha\",")) << *text;
  EXPECT_FALSE(text->ends_with("\n"));
}

TEST_F(StationsCommands, RefusedListsLeaveTheFileAsItWas) {
  struct Case {
    const char* label;
    const char* stations;
    const char* message;
  };
  // Names are compared ignoring case and surrounding spaces. Only the first station may leave out
  // its destination. A blank queue target or an empty backup port is refused, as is a backup equal
  // to the station's own printer, a category shared by two stations, or more than eight stations.
  const Case cases[] = {
      {"empty", "[]", "Mantenha ao menos uma estação."},
      {"blank name", R"([{"name":"  "}])", "Dê um nome a cada estação."},
      {"same name twice, other case",
       R"([{"name":"Cozinha"},{"name":"cozinha ","destination":{"transport":"bluetooth"}}])",
       "Duas estações se chamam cozinha."},
      {"second without printer", R"([{"name":"Cozinha"},{"name":"Bar"}])", "Escolha a impressora da estação Bar."},
      {"queue without name", R"([{"name":"Cozinha"},{"name":"Bar","destination":{"transport":"cups","target":" "}}])",
       "Escolha a fila da estação Bar."},
      {"backup port without path", R"([{"name":"Cozinha","backup":{"transport":"serial","target":""}}])",
       "Escolha a porta da estação Cozinha."},
      {"backup is the printer itself",
       R"([{"name":"Cozinha"},{"name":"Bar","destination":{"transport":"cups","target":"B"},)"
       R"("backup":{"transport":"cups","target":"B"}}])",
       "A impressora reserva da estação Bar é a própria impressora."},
      {"category in two stations",
       R"([{"name":"Cozinha","categories":["beer"]},)"
       R"({"name":"Bar","destination":{"transport":"bluetooth"},"categories":["beer"]}])",
       "A categoria beer está em duas estações: Cozinha e Bar."},
      {"nine stations",
       R"([{"name":"1"},{"name":"2","destination":{"transport":"bluetooth"}},)"
       R"({"name":"3","destination":{"transport":"bluetooth"}},{"name":"4","destination":{"transport":"bluetooth"}},)"
       R"({"name":"5","destination":{"transport":"bluetooth"}},{"name":"6","destination":{"transport":"bluetooth"}},)"
       R"({"name":"7","destination":{"transport":"bluetooth"}},{"name":"8","destination":{"transport":"bluetooth"}},)"
       R"({"name":"9","destination":{"transport":"bluetooth"}}])",
       "No máximo 8 estações."},
  };
  // kTwo is stored first, so each refusal can be checked against a known earlier file rather than
  // the default.
  ASSERT_TRUE(set(kTwo));
  // In the nine-station case every station after the first has a destination, so only the count
  // limit can be the reason for refusal.
  for (const auto& c : cases) {
    auto result = set(c.stations);
    ASSERT_FALSE(result) << c.label;
    EXPECT_EQ(result.error(), c.message) << c.label;
    // After every refusal the stored list must still read back as kTwo.
    EXPECT_EQ(get(), Json::parse(kTwo).dump()) << c.label;
  }
}

// decode_stations is called directly, so these messages come from decoding alone, before any store
// rule runs.
TEST_F(StationsCommands, ArgumentsDecodeStrictly) {
  struct Case {
    const char* label;
    const char* stations;
    const char* error;
  };
  // Decoding rules shown here: copies must be 1 to 3, paperWidth must be 58 or 80, cups needs a
  // target, and usb is not a station transport.
  const Case cases[] = {
      {"not a list", R"({"name":"Cozinha"})", "invalid type: map, expected a sequence"},
      {"no name", R"([{"copies":1}])", "missing field `name`"},
      {"unknown transport", R"([{"name":"C","destination":{"transport":"usb","target":"x"}}])",
       "unknown variant `usb`, expected one of `cups`, `serial`, `bluetooth`"},
      {"queue without target", R"([{"name":"C","destination":{"transport":"cups"}}])", "missing field `target`"},
      {"four copies", R"([{"name":"C","copies":4}])", "invalid value: integer `4`, expected 1 to 3"},
      {"no copies", R"([{"name":"C","copies":0}])", "invalid value: integer `0`, expected 1 to 3"},
      {"width 76", R"([{"name":"C","paperWidth":76}])", "invalid value: integer `76`, expected 58 or 80"},
      {"category a number", R"([{"name":"C","categories":[5]}])", "invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : cases) {
    auto decoded = printing::decode_stations(Json::parse(c.stations));
    ASSERT_FALSE(decoded) << c.label;
    EXPECT_EQ(decoded.error(), c.error) << c.label;
  }
  // Bluetooth needs no target; a stray one is not kept.
  auto bt =
      printing::decode_stations(Json::parse(R"([{"name":"C","destination":{"transport":"bluetooth","target":"x"}}])"));
  // A bluetooth destination decodes without a target and drops one if given; copies and categories
  // are filled with their defaults on the way out.
  ASSERT_TRUE(bt);
  EXPECT_EQ(printing::to_json(*bt).dump(),
            R"([{"name":"C","destination":{"transport":"bluetooth"},"copies":1,"categories":[]}])");
}

// Each content must read back as kDefault: empty text, truncated JSON, an empty list, a list the
// store rules refuse, a bare list with no stations wrapper, and an out-of-range copies count.
TEST_F(StationsCommands, DamagedOrInvalidFilesReadAsTheDefault) {
  const char* contents[] = {
      "",
      "{",
      R"({"stations":[]})",
      R"({"stations":[{"name":"Cozinha"},{"name":"Bar"}]})",  // a second station without a printer
      R"([{"name":"Cozinha"}])",
      R"({"stations":[{"name":"Cozinha","copies":9}]})",
  };
  for (const char* content : contents) {
    // The trailing || true lets the assertion pass whether or not the folder already existed.
    ASSERT_TRUE(std::filesystem::create_directories(file().parent_path()) || true);
    std::ofstream(file(), std::ios::binary) << content;
    EXPECT_EQ(get(), kDefault) << content;
  }
  // Unknown fields, inside a station or at the top level, are ignored, and missing fields get
  // their defaults.
  std::ofstream(file(), std::ios::binary) << R"({"stations":[{"name":"Caixa","extra":1}],"other":true})";
  EXPECT_EQ(get(), R"([{"name":"Caixa","copies":1,"categories":[]}])");
}

// print_get_prefs adds stations: true only while the stored list differs from default_stations.
TEST_F(StationsCommands, PrintPreferencesSayWhetherStationsAreSet) {
  testing_support::CommandCaller prefs{prefs_commands()};
  EXPECT_EQ(prefs.call("print_get_prefs")->dump(), R"({"autoConnect":"none"})");
  ASSERT_TRUE(set(kTwo));
  EXPECT_EQ(prefs.call("print_get_prefs")->dump(), R"({"autoConnect":"none","stations":true})");
  // Back to the one default station: the preferences read as before.
  ASSERT_TRUE(set(kDefault));
  // Storing exactly the default list, not deleting the file, is what removes the flag again.
  EXPECT_EQ(prefs.call("print_get_prefs")->dump(), R"({"autoConnect":"none"})");
}

}  // namespace
}  // namespace kuvari::printing::prefs
