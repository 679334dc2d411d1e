/*
 * Brings a SQLite database up to the schema in kSteps, an ordered list of SQL scripts where index
 * i is schema version i+1. The schema_migrations table records each applied version, so
 * current_version reads the highest one and migrate runs only the scripts after it. Each script
 * commits together with its version row. The first script creates every table, and the second adds
 * columns for refresh-token rotation and session timing. The third adds media.attached_to and
 * backfills it: logo images get "logo:" plus the restaurant id, and attached images used by a live
 * dish, directly or anywhere in its composition JSON, get "dish:" plus the oldest such dish's id.
 */
#include "local-platform/store/migrations.h"

#include <array>

namespace kuvari::local_platform::store {

namespace {

// Append new steps at the end; never edit a step that has shipped.
constexpr std::array kSteps = {
    R"SQL(
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  email_confirmed_at TEXT,
  user_metadata TEXT NOT NULL DEFAULT '{}',
  product_role TEXT NOT NULL DEFAULT 'restaurant_owner',
  last_sign_in_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  revoked INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL
);
CREATE TABLE one_time_tokens (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  link_hash TEXT NOT NULL,
  redirect_to TEXT,
  expires_ms INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE outbox (
  id INTEGER PRIMARY KEY,
  created_at TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  recipient TEXT NOT NULL,
  kind TEXT NOT NULL,
  subject TEXT NOT NULL,
  code TEXT,
  link TEXT,
  body TEXT NOT NULL
);
CREATE INDEX outbox_recipient ON outbox(recipient, created_ms);
CREATE TABLE owners (
  id TEXT PRIMARY KEY,
  auth_user_id TEXT NOT NULL UNIQUE REFERENCES users(id),
  name TEXT NOT NULL,
  email TEXT NOT NULL,
  document TEXT NOT NULL DEFAULT '',
  whatsapp TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE restaurants (
  id TEXT PRIMARY KEY,
  owner_id TEXT NOT NULL REFERENCES owners(id),
  trade_name TEXT NOT NULL,
  legal_name TEXT NOT NULL DEFAULT '',
  cnpj TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  about TEXT NOT NULL DEFAULT '',
  slug TEXT UNIQUE,
  logo_key TEXT,
  logo_url TEXT,
  timezone TEXT NOT NULL DEFAULT 'America/Sao_Paulo',
  address TEXT NOT NULL DEFAULT '{}',
  pix_key TEXT NOT NULL DEFAULT '',
  payments TEXT NOT NULL DEFAULT '[]',
  segments TEXT NOT NULL DEFAULT '[]',
  business_hours TEXT NOT NULL DEFAULT '[]',
  delivery_radius_meters INTEGER,
  min_order_cents INTEGER NOT NULL DEFAULT 0,
  delivery_fee_mode TEXT NOT NULL DEFAULT 'fixed',
  fixed_delivery_fee_cents INTEGER NOT NULL DEFAULT 0,
  estimated_delivery_time TEXT NOT NULL DEFAULT '',
  delivery_neighborhoods TEXT NOT NULL DEFAULT '[]',
  status_code TEXT NOT NULL DEFAULT 'ACTIVE',
  status_reason TEXT NOT NULL DEFAULT '',
  is_open INTEGER NOT NULL DEFAULT 0,
  paused_until TEXT,
  force_open_until TEXT,
  next_order_number INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX restaurants_owner ON restaurants(owner_id);
CREATE TABLE media (
  storage_key TEXT PRIMARY KEY,
  restaurant_id TEXT NOT NULL REFERENCES restaurants(id),
  purpose TEXT NOT NULL,
  content_type TEXT NOT NULL,
  filename TEXT NOT NULL DEFAULT '',
  size INTEGER,
  upload_token_hash TEXT,
  uploaded INTEGER NOT NULL DEFAULT 0,
  attached INTEGER NOT NULL DEFAULT 0,
  expires_ms INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE dishes (
  id TEXT PRIMARY KEY,
  restaurant_id TEXT NOT NULL REFERENCES restaurants(id),
  name TEXT NOT NULL,
  category TEXT NOT NULL,
  price_cents INTEGER NOT NULL,
  cost_cents INTEGER NOT NULL DEFAULT 0,
  available INTEGER NOT NULL DEFAULT 1,
  status TEXT NOT NULL DEFAULT 'draft',
  unavailable_until TEXT,
  image_media_id TEXT,
  image_url TEXT,
  composition TEXT NOT NULL DEFAULT '{}',
  deleted INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX dishes_restaurant ON dishes(restaurant_id, deleted);
CREATE TABLE motoboys (
  id TEXT PRIMARY KEY,
  restaurant_id TEXT NOT NULL REFERENCES restaurants(id),
  name TEXT NOT NULL,
  phone TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (restaurant_id, phone)
);
CREATE TABLE customers (
  id TEXT PRIMARY KEY,
  restaurant_id TEXT NOT NULL REFERENCES restaurants(id),
  name TEXT NOT NULL,
  whatsapp TEXT NOT NULL,
  whatsapp_digits TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  UNIQUE (restaurant_id, whatsapp_digits)
);
CREATE TABLE orders (
  id TEXT PRIMARY KEY,
  restaurant_id TEXT NOT NULL REFERENCES restaurants(id),
  number INTEGER NOT NULL,
  daily_number INTEGER NOT NULL,
  local_date TEXT NOT NULL,
  code TEXT NOT NULL,
  status TEXT NOT NULL,
  source TEXT NOT NULL,
  customer_name TEXT NOT NULL,
  customer_phone TEXT NOT NULL DEFAULT '',
  customer_address TEXT NOT NULL DEFAULT '',
  customer_neighborhood TEXT NOT NULL DEFAULT '',
  customer_city TEXT NOT NULL DEFAULT '',
  payment_method_code TEXT NOT NULL,
  payment_method_label TEXT NOT NULL DEFAULT '',
  change_cents INTEGER,
  subtotal_cents INTEGER NOT NULL,
  delivery_fee_cents INTEGER NOT NULL,
  total_cents INTEGER NOT NULL,
  cost_cents INTEGER NOT NULL DEFAULT 0,
  cancel_reason TEXT NOT NULL DEFAULT '',
  cancel_note TEXT NOT NULL DEFAULT '',
  motoboy_id TEXT REFERENCES motoboys(id),
  created_at TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  updated_at TEXT NOT NULL,
  delivered_ms INTEGER,
  delivered_local_date TEXT
);
CREATE INDEX orders_restaurant_date ON orders(restaurant_id, local_date);
CREATE INDEX orders_restaurant_status ON orders(restaurant_id, status);
CREATE INDEX orders_motoboy ON orders(motoboy_id, status);
CREATE TABLE order_items (
  id TEXT PRIMARY KEY,
  order_id TEXT NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  dish_id TEXT NOT NULL,
  dish_name TEXT NOT NULL,
  quantity INTEGER NOT NULL,
  unit_price_cents INTEGER NOT NULL,
  unit_cost_cents INTEGER NOT NULL DEFAULT 0,
  line_total_cents INTEGER NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  sort_order INTEGER NOT NULL,
  choices TEXT NOT NULL DEFAULT '[]',
  addons TEXT NOT NULL DEFAULT '[]'
);
CREATE INDEX order_items_order ON order_items(order_id);
)SQL",
    R"SQL(
ALTER TABLE refresh_tokens ADD COLUMN rotated_ms INTEGER;
ALTER TABLE refresh_tokens ADD COLUMN child_sealed TEXT;
ALTER TABLE sessions ADD COLUMN created_ms INTEGER;
)SQL",
    // Each stored image belongs to one saved record: "dish:ID" or "logo:RESTAURANT".
    R"SQL(
ALTER TABLE media ADD COLUMN attached_to TEXT;
UPDATE media SET attached_to = 'logo:' || restaurant_id
  WHERE storage_key IN (SELECT logo_key FROM restaurants WHERE logo_key IS NOT NULL);
UPDATE media SET attached_to = (
  SELECT 'dish:' || d.id FROM dishes d
  WHERE d.deleted = 0 AND (d.image_media_id = media.storage_key OR EXISTS (
    SELECT 1 FROM json_tree(d.composition) j WHERE j.key = 'image_media_id' AND j.value = media.storage_key))
  ORDER BY d.created_at, d.id LIMIT 1)
  WHERE attached = 1 AND attached_to IS NULL;
)SQL",
};

// Creates the bookkeeping table on first run, so a fresh database reads as version 0; COALESCE
// turns the MAX over an empty table into 0.
int current_version(Db& db) {
  db.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)");
  auto s = db.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  s.step();
  return static_cast<int>(s.integer(0));
}

}  // namespace

// Holds the database mutex for the whole run, so no other holder of that mutex can write between
// steps.
int migrate(Db& db) {
  std::lock_guard lock(db.mutex());
  int version = current_version(db);
  // Starts at the index equal to the recorded version. Example: a database at version 1 with three
  // scripts runs indexes 1 and 2 and records versions 2 and 3. A database recording a version at
  // or beyond kSteps.size() runs nothing and gets that same version back.
  for (int i = version; i < static_cast<int>(kSteps.size()); ++i) {
    // Each script and its version row share one transaction. A script that throws never reaches
    // commit, the versions before it stay recorded, and the next start resumes from that script.
    Transaction tx(db);
    // exec takes the whole script, which may hold many statements, as the first one does when it
    // creates every table.
    db.exec(kSteps[static_cast<std::size_t>(i)]);
    // applied_at comes from SQLite's datetime('now') in UTC, not from the injected clock the
    // stores use.
    db.run("INSERT INTO schema_migrations (version, applied_at) VALUES (?, datetime('now'))", i + 1);
    tx.commit();
    // Advanced only after commit, so the returned value is the last version that actually
    // committed.
    version = i + 1;
  }
  return version;
}

}  // namespace kuvari::local_platform::store
