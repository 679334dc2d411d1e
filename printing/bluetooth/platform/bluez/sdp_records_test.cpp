// The SDP reader: decoding a search answer made of records that libbluetooth
// itself encodes, as a printer's SDP server would send them, and the reader's
// failures without a printer.
#include "printing/bluetooth/platform/bluez/sdp_records.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace kuvari::printing::bluetooth::platform::bluez {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Inputs for encode; classes may mix UUID sizes.
struct RecordSpec {
  std::optional<std::string> name;
  std::vector<uuid_t> classes;
  std::optional<std::uint8_t> rfcomm;  // absent: an L2CAP-only service
};

// Builds libbluetooth uuid_t values of each size, so the decoder sees the library's own encoding
// of 16-, 32- and 128-bit classes.
uuid_t uuid16(std::uint16_t value) {
  uuid_t uuid{};
  sdp_uuid16_create(&uuid, value);
  return uuid;
}

uuid_t uuid32(std::uint32_t value) {
  uuid_t uuid{};
  sdp_uuid32_create(&uuid, value);
  return uuid;
}

uuid_t uuid128(const Uuid& value) {
  uuid_t uuid{};
  sdp_uuid128_create(&uuid, value.bytes.data());
  return uuid;
}

// One record as the device's SDP server encodes it.
std::vector<std::uint8_t> encode(RecordSpec spec) {
  // The access protocol list is a list of stacks, each a list of layers: one stack of [L2CAP],
  // then [RFCOMM, channel] when a channel is given.
  sdp_record_t* record = sdp_record_alloc();
  if (spec.name) sdp_set_info_attr(record, spec.name->c_str(), nullptr, nullptr);
  sdp_list_t* classes = nullptr;
  for (auto& uuid : spec.classes) classes = sdp_list_append(classes, &uuid);
  if (classes != nullptr) sdp_set_service_classes(record, classes);

  uuid_t l2cap = uuid16(L2CAP_UUID);
  uuid_t rfcomm = uuid16(RFCOMM_UUID);
  sdp_list_t* l2cap_layer = sdp_list_append(nullptr, &l2cap);
  sdp_list_t* stack = sdp_list_append(nullptr, l2cap_layer);
  sdp_list_t* rfcomm_layer = nullptr;
  sdp_data_t* channel = nullptr;
  if (spec.rfcomm) {
    channel = sdp_data_alloc(SDP_UINT8, &*spec.rfcomm);
    rfcomm_layer = sdp_list_append(sdp_list_append(nullptr, &rfcomm), channel);
    sdp_list_append(stack, rfcomm_layer);
  }
  sdp_list_t* access = sdp_list_append(nullptr, stack);
  sdp_set_access_protos(record, access);

  sdp_buf_t pdu{};
  sdp_gen_record_pdu(record, &pdu);
  std::vector<std::uint8_t> bytes(pdu.data, pdu.data + pdu.data_size);
  std::free(pdu.data);
  // Only list nodes are freed: the UUIDs they point at are locals here, and channel is freed on
  // its own.
  sdp_list_free(access, nullptr);
  sdp_list_free(stack, nullptr);
  sdp_list_free(rfcomm_layer, nullptr);
  sdp_list_free(l2cap_layer, nullptr);
  sdp_list_free(classes, nullptr);
  if (channel != nullptr) sdp_data_free(channel);
  sdp_record_free(record);
  return bytes;
}

// The AttributeLists of a search answer: one sequence around the records.
std::vector<std::uint8_t> answer(const std::vector<std::vector<std::uint8_t>>& records) {
  std::vector<std::uint8_t> body;
  for (const auto& r : records) body.insert(body.end(), r.begin(), r.end());
  // The two length bytes are big-endian, so the records together must stay under 65536 bytes.
  std::vector<std::uint8_t> bytes{SDP_SEQ16, static_cast<std::uint8_t>(body.size() >> 8),
                                  static_cast<std::uint8_t>(body.size() & 0xff)};
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// Empty when the record has no service class list.
std::vector<Uuid> classes_of(const ServiceRecord& record) {
  std::vector<Uuid> uuids;
  auto it = record.attributes.find(kServiceClassIdListAttribute);
  if (it == record.attributes.end()) return uuids;
  for (const auto& element : it->second.elements) {
    if (element.uuid) uuids.push_back(*element.uuid);
  }
  return uuids;
}

// Covers a 16-bit class with channel 6, a nameless record with a 128-bit class, an L2CAP-only
// record without channel, and 32-bit plus 16-bit classes with channel 30, the highest accepted.
TEST(SdpRecords, AnswerDecodesToNameChannelAndClassesOfEachRecord) {
  const Uuid vendor = *Uuid::parse("49535343-fe7d-4ae5-8fa9-9fafd205e455");
  const auto decoded = decode_attribute_lists(answer({
      encode({"Serial Port", {uuid16(SERIAL_PORT_SVCLASS_ID)}, 6}),
      encode({std::nullopt, {uuid128(vendor)}, 2}),
      encode({"Audio Sink", {uuid16(AUDIO_SINK_SVCLASS_ID)}, std::nullopt}),
      encode({"SPP (32-bit)", {uuid32(SERIAL_PORT_SVCLASS_ID), uuid16(0x1200)}, 30}),
  }));
  ASSERT_TRUE(decoded) << decoded.error();
  ASSERT_EQ(decoded->size(), 4u);
  const auto& records = *decoded;

  EXPECT_EQ(records[0].name, "Serial Port");
  EXPECT_EQ(records[0].rfcomm_channel, 6);
  EXPECT_THAT(classes_of(records[0]), ElementsAre(kSerialPortUuid));

  EXPECT_EQ(records[1].name, std::nullopt);
  EXPECT_EQ(records[1].rfcomm_channel, 2);
  EXPECT_THAT(classes_of(records[1]), ElementsAre(vendor));

  EXPECT_EQ(records[2].name, "Audio Sink");
  EXPECT_EQ(records[2].rfcomm_channel, std::nullopt) << "L2CAP only";
  EXPECT_THAT(classes_of(records[2]), ElementsAre(Uuid::from16(0x110b)));

  EXPECT_EQ(records[3].rfcomm_channel, 30);
  // The 32-bit serial port UUID must widen to the same Uuid as the 16-bit one.
  EXPECT_THAT(classes_of(records[3]), ElementsAre(kSerialPortUuid, Uuid::from16(0x1200)));
}

TEST(SdpRecords, BrokenAnswersAreErrorsAndAnEmptyOneHasNoRecords) {
  const auto good = answer({encode({"Serial Port", {uuid16(SERIAL_PORT_SVCLASS_ID)}, 1})});
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
  };
  // Each case fails a different check: no header, an outer element that is not a sequence, a
  // declared length longer than the bytes left after cutting three, and a record libbluetooth
  // cannot parse.
  const std::vector<Case> broken{
      {"nothing", {}},
      {"not a sequence", {SDP_UINT8, 0x01}},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
      {"a record that is not a sequence", {SDP_SEQ8, 2, SDP_UINT8, 0x01}},
  };
  for (const auto& c : broken) EXPECT_FALSE(decode_attribute_lists(c.bytes)) << c.label;

  // A sequence of length 0 is a valid answer with no records.
  const auto empty = decode_attribute_lists(std::vector<std::uint8_t>{SDP_SEQ8, 0});
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->empty());
}

TEST(SdpRecords, TheReaderFailsWithoutAPrinterToAsk) {
  // 300 ms bounds the second read should a page start.
  auto read = libbluetooth_service_reader(std::chrono::milliseconds(300));
  // The address fails to parse, so no socket is opened.
  const auto invalid = read("not an address");
  ASSERT_FALSE(invalid);
  EXPECT_THAT(invalid.error(), HasSubstr("invalid address"));
  // No printer has this address here: no adapter, no Bluetooth in the kernel, or a page nobody answers.
  EXPECT_FALSE(read("00:1B:DC:0F:AA:01"));
}

}  // namespace
}  // namespace kuvari::printing::bluetooth::platform::bluez
