#pragma once
// A record kept as JSON text under one store key. A text that cannot be read is set aside under a
// backup key rather than lost, so the game can go on with a fresh record and support can still look.

#include "engine/records/JsonRecord.h"
#include "engine/services/PrefStore.h"

#include <string>
#include <string_view>

namespace sk {

class StoredRecord {
  public:
    enum class Status { Loaded, Missing, Damaged };

    // The suffix of backup keys: "gameStr" is kept as "gameStr.damaged" (then ".damaged.2", ...).
    static constexpr std::string_view damagedSuffix = ".damaged";

    // Lays the text under `key` over `record`. Missing: nothing changes. Damaged (an integer under the
    // key, a value the store cannot read, or a text that is not a record of this form): `record` is
    // unchanged, one line is logged, and the value moves to a free backup key.
    template <class R>
    static Status load(PrefStore& store, std::string_view key, R& record) {
        std::string why;
        switch (store.status(key, &why)) {
        case PrefStore::ReadStatus::Missing:
            return Status::Missing;
        case PrefStore::ReadStatus::Int:
            setAside(store, key, "holds an integer, not a record");
            return Status::Damaged;
        case PrefStore::ReadStatus::Unreadable:
            setAside(store, key, why.empty() ? "cannot be read" : "cannot be read: " + why);
            return Status::Damaged;
        case PrefStore::ReadStatus::String:
            break;
        }
        std::string error;
        if (JsonRecord::read(store.getString(key), record, &error))
            return Status::Loaded;
        setAside(store, key, error);
        return Status::Damaged;
    }

    template <class R>
    static bool save(PrefStore& store, std::string_view key, const R& record) {
        return store.setString(key, JsonRecord::toText(record));
    }

    // Logs why, copies the value under `key` as stored to the first free backup key, and deletes `key`
    // once the copy is written (a copy that fails leaves `key` as it was). Returns the backup key, or ""
    // on failure.
    static std::string setAside(PrefStore& store, std::string_view key, std::string_view reason);
};

} // namespace sk
