/*
 * Keeps each restaurant's counter customers. list returns them sorted by name case-insensitively,
 * with id breaking ties. create refuses a second customer whose whatsapp_key already exists in
 * that restaurant. The address is stored as dumped JSON text and parsed back when listed.
 */
#include "local-platform/store/customer_store.h"

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/store/errors.h"

namespace kuvari::local_platform::store {

Json CustomerStore::list(const std::string& rid) {
  auto r = db_.read();
  auto s = r.prepare(
      "SELECT id, name, whatsapp, address, created_at FROM customers WHERE restaurant_id = ? ORDER BY name COLLATE "
      "NOCASE, id");
  s.bind_all(rid);
  Json out = Json::array();
  while (s.step())
    out.push_back({{"id", s.text(0)},
                   {"name", s.text(1)},
                   {"whatsapp", s.text(2)},
                   {"address", Json::parse(s.text(3))},
                   {"created_at", s.text(4)}});
  return out;
}

Json CustomerStore::create(const std::string& rid, const NewCustomer& c) {
  auto id = domain::new_uuid();
  // The id and timestamp are made before the lock is taken, which keeps the locked section to the
  // check and the insert.
  auto now = domain::iso_utc(clock_());
  // The duplicate check and the insert share one writer lock, so two concurrent create calls with
  // the same key cannot both pass the check. Uniqueness is on whatsapp_key, not on the number as
  // typed.
  std::lock_guard lock(db_.mutex());
  auto exists = db_.prepare("SELECT 1 FROM customers WHERE restaurant_id = ? AND whatsapp_digits = ?");
  exists.bind_all(rid, c.whatsapp_key);
  if (exists.step()) throw Conflict("Já existe um cliente com este WhatsApp.");
  db_.run(
      "INSERT INTO customers (id, restaurant_id, name, whatsapp, whatsapp_digits, address, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      id, rid, c.name, c.whatsapp, c.whatsapp_key, c.address.dump(), now);
  // Built from the inputs rather than read back from the table.
  return {{"id", id}, {"name", c.name}, {"whatsapp", c.whatsapp}, {"address", c.address}, {"created_at", now}};
}

}  // namespace kuvari::local_platform::store
