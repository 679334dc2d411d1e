#pragma once
// A transport's preferred device: its settings file and an in-memory copy
// behind one lock. The file is read only while the copy is empty; a change
// goes to the file first and to the copy only when the file took it, both
// under the lock, so the two never disagree.
#include <mutex>
#include <optional>
#include <utility>

#include "printing/common/records.h"
#include "printing/common/settings_file.h"

namespace kuvari::printing {

template <class Record>
class PreferredRecordStore {
 public:
  explicit PreferredRecordStore(SettingsRecordFile<Record> file) : file_(file) {}
  PreferredRecordStore(const PreferredRecordStore&) = delete;
  PreferredRecordStore& operator=(const PreferredRecordStore&) = delete;

  const SettingsRecordFile<Record>& file() const { return file_; }

  // The copy, loaded from the file while it is empty. The lock is held across
  // the read so that concurrent first calls load once.
  std::optional<Record> get() {
    std::lock_guard lock(mutex_);
    if (!value_) value_ = file_.load();
    return value_;
  }

  // The copy as it is, without looking at the file.
  std::optional<Record> cached() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  // nullopt clears the preference and removes the file. On failure (a name or
  // path over its length cap included) the file and the copy keep the previous record.
  Result<void> set(const std::optional<Record>& record) {
    if (record) {
      if (auto checked = check_lengths(*record); !checked) return checked;
    }
    std::lock_guard lock(mutex_);
    if (auto saved = file_.save(record); !saved) return saved;
    value_ = record;
    return {};
  }

  // Read, change and write under the one lock, so that a change made by
  // another command meanwhile (a new paper width) is not written over.
  // `change` takes the current record (or nullopt) and returns the next.
  template <class Change>
  Result<Record> update(Change&& change) {
    std::lock_guard lock(mutex_);
    if (!value_) value_ = file_.load();
    Record next = std::forward<Change>(change)(std::as_const(value_));
    if (auto checked = check_lengths(next); !checked) return fail(checked.error());
    if (auto saved = file_.save(next); !saved) return fail(saved.error());
    value_ = next;
    return next;
  }

 private:
  const SettingsRecordFile<Record> file_;
  mutable std::mutex mutex_;
  std::optional<Record> value_;
};

}  // namespace kuvari::printing
