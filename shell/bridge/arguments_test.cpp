/*
 * Checks argument extraction against the real command specs from the catalogue, so a changed spec
 * or decoder shows up as a changed error text. A parameterised table pairs a command and its JSON
 * arguments with the exact expected message, where an empty message means success. Two further
 * tests cover the byte payload and reading typed values back.
 */
#include "shell/bridge/arguments.h"

#include <gtest/gtest.h>

#include "shell/app/command_catalogue.h"

namespace kuvari::shell {
namespace {

// One row of the table. The label also becomes the generated test name, so it must be unique and
// use only letters, digits and underscores, as gtest requires.
struct ArgCase {
  const char* label;
  const char* command;
  const char* args;   // JSON object text
  const char* error;  // "" means success
};

class ArgumentErrors : public testing::TestWithParam<ArgCase> {};

TEST_P(ArgumentErrors, MatchBridgeTexts) {
  const auto& c = GetParam();
  // A row that names an unknown command fails here rather than passing silently.
  const CommandSpec* spec = find_command(c.command);
  ASSERT_NE(spec, nullptr);
  // The default Json::parse has no error path here, so each args text must be valid JSON. Values
  // that are not objects, such as "x" or 5, reach extract_arguments as they stand.
  auto result = extract_arguments(*spec, Json::parse(c.args));
  // A row expected to succeed prints the unexpected error text if extraction fails.
  if (std::string(c.error).empty()) {
    EXPECT_TRUE(result.has_value()) << result.error();
  } else {
    ASSERT_FALSE(result.has_value());
    // The comparison is exact, so the punctuation, backticks and quoting in the decoder messages
    // are part of what is checked.
    EXPECT_EQ(result.error(), c.error);
  }
}

// Rows produce three message shapes. A missing required key gives "command X missing required key
// K". A decoder rejection is wrapped as "invalid args `K` for command `X`: ...". An argument value
// that is not an object gives the bare invalid-call text. prefs_null gets an invalid-type message
// rather than a missing-key one, because a null for a required key still reaches its decoder. In
// first_failure_wins, path is reported missing and the numeric name is never decoded. In
// print_missing_bytes, the null path is skipped as optional, so only bytes is reported. Extra keys
// inside prefs are ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentErrors,
    testing::Values(
        ArgCase{"prefs_empty_object", "print_set_prefs", R"({"prefs":{}})",
                "invalid args `prefs` for command `print_set_prefs`: missing field `autoConnect`"},
        ArgCase{"prefs_unknown_variant", "print_set_prefs", R"({"prefs":{"autoConnect":"cups"}})",
                "invalid args `prefs` for command `print_set_prefs`: unknown variant `cups`, expected one of "
                "`bluetooth`, `usb`, `none`"},
        ArgCase{"prefs_missing", "print_set_prefs", R"({})", "command print_set_prefs missing required key prefs"},
        ArgCase{"prefs_null", "print_set_prefs", R"({"prefs":null})",
                "invalid args `prefs` for command `print_set_prefs`: invalid type: null, expected struct PrintPrefs"},
        // Before, these read as "no device" and cleared the saved printer.
        ArgCase{"set_preferred_args_a_text", "cups_set_preferred", R"("x")", "Chamada inválida."},
        ArgCase{"set_preferred_args_a_list", "usb_set_preferred", R"([{"path":"/dev/ttyUSB0","name":"P"}])",
                "Chamada inválida."},
        ArgCase{"set_preferred_args_a_number", "bt_set_preferred", "5", "Chamada inválida."},
        ArgCase{"no_args_null", "print_get_prefs", "null", ""},
        ArgCase{"prefs_extra_key_ignored", "print_set_prefs", R"({"prefs":{"autoConnect":"usb","x":1}})", ""},
        ArgCase{"stations_missing", "print_set_stations", R"({})",
                "command print_set_stations missing required key stations"},
        ArgCase{"stations_an_object", "print_set_stations", R"({"stations":{"name":"Cozinha"}})",
                "invalid args `stations` for command `print_set_stations`: invalid type: map, expected a sequence"},
        ArgCase{"stations_one", "print_set_stations", R"({"stations":[{"name":"Cozinha"}]})", ""},
        ArgCase{"connect_without_name", "usb_connect", R"({"path":"/dev/ttyUSB0"})",
                "command usb_connect missing required key name"},
        ArgCase{"connect_width_absent", "usb_connect", R"({"path":"/dev/ttyUSB0","name":"P"})", ""},
        ArgCase{"connect_width_null", "usb_connect", R"({"path":"/dev/ttyUSB0","name":"P","paperWidth":null})", ""},
        ArgCase{"connect_path_number", "usb_connect", R"({"path":5,"name":"P"})",
                "invalid args `path` for command `usb_connect`: invalid type: integer `5`, expected a string"},
        ArgCase{"connect_path_null", "usb_connect", R"({"path":null,"name":"P"})",
                "invalid args `path` for command `usb_connect`: invalid type: null, expected a string"},
        ArgCase{"print_empty_bytes_passes", "usb_print_raw", R"({"bytes":[]})", ""},
        ArgCase{"print_missing_bytes", "usb_print_raw", R"({"path":null})",
                "command usb_print_raw missing required key bytes"},
        ArgCase{"print_byte_out_of_range", "bt_print_raw", R"({"bytes":[27,256]})",
                "invalid args `bytes` for command `bt_print_raw`: invalid value: integer `256`, expected u8"},
        ArgCase{"print_bytes_string", "cups_print_raw", R"({"bytes":"abc"})",
                "invalid args `bytes` for command `cups_print_raw`: invalid type: string \"abc\", expected a sequence"},
        ArgCase{"print_negative_byte", "cups_print_raw", R"({"bytes":[-1]})",
                "invalid args `bytes` for command `cups_print_raw`: invalid value: integer `-1`, expected u8"},
        ArgCase{"keep_preferred_true", "cups_print_raw", R"({"bytes":[1],"keepPreferred":true})", ""},
        ArgCase{"keep_preferred_null", "cups_print_raw", R"({"bytes":[1],"keepPreferred":null})", ""},
        ArgCase{"keep_preferred_a_number", "cups_print_raw", R"({"bytes":[1],"keepPreferred":1})",
                "invalid args `keepPreferred` for command `cups_print_raw`: invalid type: integer `1`, expected a "
                "boolean"},
        ArgCase{"keep_preferred_a_text", "cups_print_raw", R"({"bytes":[1],"keepPreferred":"true"})",
                "invalid args `keepPreferred` for command `cups_print_raw`: invalid type: string \"true\", expected "
                "a boolean"},
        ArgCase{"repair_width_300", "cups_repair_printer", R"({"queue":"Q","paperWidth":300})",
                "invalid args `paperWidth` for command `cups_repair_printer`: invalid value: integer `300`, "
                "expected u8"},
        ArgCase{"repair_width_float", "cups_repair_printer", R"({"queue":"Q","paperWidth":58.5})",
                "invalid args `paperWidth` for command `cups_repair_printer`: invalid type: floating point `58.5`, "
                "expected u8"},
        ArgCase{"set_preferred_null", "usb_set_preferred", R"({"device":null})", ""},
        ArgCase{"set_preferred_absent", "usb_set_preferred", R"({})", ""},
        ArgCase{"set_preferred_missing_name", "usb_set_preferred", R"({"device":{"path":"/dev/x"}})",
                "invalid args `device` for command `usb_set_preferred`: missing field `name`"},
        ArgCase{"cups_preferred_width_range", "cups_set_preferred",
                R"({"device":{"name":"Q","displayName":"D","paperWidth":999}})",
                "invalid args `device` for command `cups_set_preferred`: invalid value: integer `999`, expected u8"},
        ArgCase{"bt_device_bool", "bt_pair", R"({"deviceId":true})",
                "invalid args `deviceId` for command `bt_pair`: invalid type: boolean `true`, expected a string"},
        ArgCase{"bt_preferred_array", "bt_set_preferred", R"({"device":[1]})",
                "invalid args `device` for command `bt_set_preferred`: invalid type: sequence, expected struct "
                "PreferredDevice"},
        ArgCase{"first_failure_wins", "usb_connect", R"({"name":1})", "command usb_connect missing required key path"}),
    [](const testing::TestParamInfo<ArgCase>& info) { return info.param.label; });

// A byte payload fails on the spec's first declared key, bytes for bt_print_raw. It passes, even
// when empty, for bt_scan_start, which declares no arguments.
TEST(Arguments, BytesPayloadFailsEveryNamedArgument) {
  auto result = extract_arguments(*find_command("bt_print_raw"), std::vector<std::uint8_t>{1, 2});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "command bt_print_raw expected a value for key bytes but the IPC call used a bytes payload");
  EXPECT_TRUE(extract_arguments(*find_command("bt_scan_start"), std::vector<std::uint8_t>{}));
}

// Reads decoded values back with their C++ types: paths as std::string, paperWidth as uint8_t,
// keepPreferred as bool.
TEST(Arguments, DecodedValuesAreTyped) {
  auto args = extract_arguments(*find_command("usb_connect"),
                                Json::parse(R"({"path":"/dev/ttyUSB0","name":"Impressora","paperWidth":58})"));
  ASSERT_TRUE(args);
  EXPECT_EQ(args->get<std::string>("path"), "/dev/ttyUSB0");
  // 58 fits in a u8; in the second call an absent width reads back as nullopt rather than 0.
  EXPECT_EQ(args->get_opt<std::uint8_t>("paperWidth"), 58);
  auto none = extract_arguments(*find_command("usb_connect"), Json::parse(R"({"path":"a","name":"b"})"));
  EXPECT_EQ(none->get_opt<std::uint8_t>("paperWidth"), std::nullopt);

  const CommandSpec& print = *find_command("cups_print_raw");
  // An explicit false is stored and read back as false, while an omitted keepPreferred reads as
  // nullopt, so the two cases stay distinct.
  EXPECT_EQ(
      extract_arguments(print, Json::parse(R"({"bytes":[],"keepPreferred":false})"))->get_opt<bool>("keepPreferred"),
      false);
  EXPECT_EQ(
      extract_arguments(print, Json::parse(R"({"bytes":[],"keepPreferred":true})"))->get_opt<bool>("keepPreferred"),
      true);
  EXPECT_EQ(extract_arguments(print, Json::parse(R"({"bytes":[]})"))->get_opt<bool>("keepPreferred"), std::nullopt);
}

}  // namespace
}  // namespace kuvari::shell
