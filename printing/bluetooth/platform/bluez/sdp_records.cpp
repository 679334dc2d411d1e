/*
 * Reads every service record of a device from its SDP server through libbluetooth and turns each
 * into a ServiceRecord with its name, RFCOMM channel and service class list. read_services
 * connects without blocking, waits on the session's socket with poll against one deadline, sends
 * one search-with-attributes request and drives sdp_process until on_answer has stored the raw
 * AttributeLists bytes. decode_attribute_lists splits those bytes into records with libbluetooth's
 * own parser, and decode_record picks out the three attributes. The unique_ptr deleters pair each
 * libbluetooth allocation with its free call, so the early returns release them.
 */
#include "printing/bluetooth/platform/bluez/sdp_records.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/errno_text.h"

namespace kuvari::printing::bluetooth::platform::bluez {
namespace {

using Clock = std::chrono::steady_clock;

// Closing the session also closes the socket that sdp_get_socket exposes, so that fd is only good
// while the session lives.
struct SessionClose {
  void operator()(sdp_session_t* session) const { sdp_close(session); }
};
using Session = std::unique_ptr<sdp_session_t, SessionClose>;

struct RecordFree {
  void operator()(sdp_record_t* record) const { sdp_record_free(record); }
};
using Record = std::unique_ptr<sdp_record_t, RecordFree>;

// Frees only the list nodes; the data they point at stays with its owner, here a local uuid_t or
// uint32_t.
struct ListFree {
  void operator()(sdp_list_t* list) const { sdp_list_free(list, nullptr); }
};
using List = std::unique_ptr<sdp_list_t, ListFree>;

std::string sdp_error(const char* what, int error) {
  return std::string("SDP ") + what + ": " + errno_text(error);
}

// Widens libbluetooth's 16-, 32- and 128-bit UUIDs to the one Uuid type, so classes compare equal
// however the server encoded them.
Uuid uuid_of(const uuid_t& value) {
  switch (value.type) {
    case SDP_UUID16:
      return Uuid::from16(value.value.uuid16);
    case SDP_UUID32: {
      // A 32-bit UUID overwrites the first four bytes of what from16(0) gives, most significant
      // byte first: 0x00001101 becomes 00 00 11 01, which the test expects to equal the 16-bit
      // serial port UUID.
      Uuid uuid = Uuid::from16(0);
      for (int i = 0; i < 4; ++i) uuid.bytes[i] = static_cast<std::uint8_t>(value.value.uuid32 >> (24 - 8 * i));
      return uuid;
    }
    default: {  // 128 bits, kept in the order they travel
      Uuid uuid;
      std::memcpy(uuid.bytes.data(), value.value.uuid128.data, uuid.bytes.size());
      return uuid;
    }
  }
}

// Returns nullopt when the record has no protocol list, no RFCOMM layer, or a channel outside 1 to
// 30.
std::optional<std::uint8_t> rfcomm_channel_of(const sdp_record_t& record) {
  sdp_list_t* protocols = nullptr;
  if (sdp_get_access_protos(&record, &protocols) != 0) return std::nullopt;
  const int channel = sdp_get_proto_port(protocols, RFCOMM_UUID);
  // sdp_get_access_protos hands back a list of lists, so each inner list is freed before the outer
  // one.
  for (sdp_list_t* item = protocols; item != nullptr; item = item->next) {
    sdp_list_free(static_cast<sdp_list_t*>(item->data), nullptr);
  }
  sdp_list_free(protocols, nullptr);
  // RFCOMM channels run from 1 to 30; the test's L2CAP-only record ends here with nullopt.
  if (channel < 1 || channel > 30) return std::nullopt;
  return static_cast<std::uint8_t>(channel);
}

// Each UUID of the ServiceClassIDList becomes one element, in record order; nullopt when the
// attribute is absent.
std::optional<DataElement> class_list_of(const sdp_record_t& record) {
  sdp_list_t* classes = nullptr;
  if (sdp_get_service_classes(&record, &classes) != 0) return std::nullopt;
  DataElement list;
  for (sdp_list_t* item = classes; item != nullptr; item = item->next) {
    list.elements.push_back(DataElement{uuid_of(*static_cast<const uuid_t*>(item->data)), {}});
  }
  // The UUIDs in this list are separate allocations, so free releases them along with the nodes.
  sdp_list_free(classes, std::free);
  return list;
}

// Each field is filled only when present, so a record without a name or RFCOMM layer still
// decodes.
ServiceRecord decode_record(const sdp_record_t& record) {
  ServiceRecord decoded;
  char name[256] = {};
  if (sdp_get_service_name(&record, name, sizeof name) == 0) decoded.name = std::string(name);
  decoded.rfcomm_channel = rfcomm_channel_of(record);
  if (auto classes = class_list_of(record)) decoded.attributes.emplace(kServiceClassIdListAttribute, *classes);
  return decoded;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool ready_before(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Recomputed on each pass, so a poll cut short by a signal resumes with only the time left.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;  // an error or hang-up is reported by the call that follows
  }
}

// Filled by on_answer when the exchange ends: done stops the loop in read_services, failed marks
// an error response or non-zero status.
struct Answer {
  bool done = false;
  bool failed = false;
  std::vector<std::uint8_t> bytes;
};

// Only a ServiceSearchAttribute response with status 0 keeps its bytes, copied out so they outlive
// the callback.
void on_answer(std::uint8_t type, std::uint16_t status, std::uint8_t* bytes, std::size_t size, void* answer) {
  auto& out = *static_cast<Answer*>(answer);
  out.done = true;
  out.failed = type != SDP_SVC_SEARCH_ATTR_RSP || status != 0;
  if (!out.failed && bytes != nullptr) out.bytes.assign(bytes, bytes + size);
}

Result<std::vector<ServiceRecord>> read_services(const std::string& address, Clock::time_point deadline) {
  bdaddr_t target{};
  if (str2ba(address.c_str(), &target) != 0) return fail("SDP: invalid address " + address);
  const bdaddr_t any{};
  // Non-blocking, so the page is bounded by our deadline rather than the kernel's.
  Session session(sdp_connect(&any, &target, SDP_NON_BLOCKING));
  if (!session) return fail(sdp_error("connect", errno));
  const int fd = sdp_get_socket(session.get());
  // Writable means the non-blocking connect has finished, successfully or not; SO_ERROR below
  // tells which.
  if (!ready_before(fd, POLLOUT, deadline)) return fail("SDP connect: timed out");
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return fail(sdp_error("connect", errno));
  if (error != 0) return fail(sdp_error("connect", error));

  Answer answer;
  sdp_set_notify(session.get(), &on_answer, &answer);
  uuid_t every_service{};  // every record carries L2CAP in its protocol list
  sdp_uuid16_create(&every_service, L2CAP_UUID);
  // With SDP_ATTR_REQ_RANGE the value holds the first attribute ID in its upper 16 bits and the
  // last in its lower 16, so 0x0000ffff asks for IDs 0x0000 through 0xffff.
  std::uint32_t all_attributes = 0x0000ffff;
  List search(sdp_list_append(nullptr, &every_service));
  List attributes(sdp_list_append(nullptr, &all_attributes));
  if (!search || !attributes) return fail("SDP: out of memory");
  if (sdp_service_search_attr_async(session.get(), search.get(), SDP_ATTR_REQ_RANGE, attributes.get()) != 0) {
    return fail(sdp_error("request", errno));
  }
  // A long answer comes in parts: sdp_process asks for the next one and
  // returns 0, or ends the exchange (calling on_answer) and returns -1.
  while (!answer.done) {
    if (!ready_before(fd, POLLIN, deadline)) return fail("SDP answer: timed out");
    // A non-zero return ends the loop; whether the answer finished or failed is decided just
    // after, from answer.
    if (sdp_process(session.get()) != 0) break;
  }
  // Reaching here without done means sdp_process failed before on_answer ran.
  if (!answer.done || answer.failed) return fail(sdp_error("answer", sdp_get_error(session.get())));
  return decode_attribute_lists(answer.bytes);
}

}  // namespace

// Lengths are clamped to INT_MAX because the parsers take int; header is the size of the outer
// sequence's type and length bytes, e.g. 3 for SDP_SEQ16, and the declared length must fit in what
// follows.
Result<std::vector<ServiceRecord>> decode_attribute_lists(std::span<const std::uint8_t> bytes) {
  const int total = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7fffffff));
  std::uint8_t type = 0;
  int length = 0;
  const int header = sdp_extract_seqtype(bytes.data(), total, &type, &length);
  if (header <= 0 || length > total - header) return fail("SDP answer: not a sequence of records");
  std::vector<ServiceRecord> records;
  const std::uint8_t* next = bytes.data() + header;
  // Each pass parses one record and advances by the bytes it used; using none or more than is left
  // is an error, not a loop or overrun. An empty sequence such as SDP_SEQ8 0 skips the loop and
  // yields no records.
  int left = length;
  while (left > 0) {
    int used = 0;
    Record record(sdp_extract_pdu(next, left, &used));
    if (!record || used <= 0 || used > left) return fail("SDP answer: invalid record");
    records.push_back(decode_record(*record));
    next += used;
    left -= used;
  }
  return records;
}

ServiceReader libbluetooth_service_reader(std::chrono::milliseconds timeout) {
  // The deadline is taken as each read starts, so every read through one reader gets the full
  // timeout.
  return [timeout](const std::string& address) { return read_services(address, Clock::now() + timeout); };
}

}  // namespace kuvari::printing::bluetooth::platform::bluez
