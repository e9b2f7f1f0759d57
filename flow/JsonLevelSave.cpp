#include "flow/JsonLevelSave.h"

#include "engine/records/StoredRecord.h"

namespace sk {

std::string JsonLevelSave::toText() const {
    return JsonRecord::toText(*this);
}

bool JsonLevelSave::saveJSON(PrefStore& store) const {
    return saveJson(store, *this);
}

bool JsonLevelSave::saveJson(PrefStore& store, const JsonLevelSave& record) {
    return StoredRecord::save(store, storeKey, record);
}

bool JsonLevelSave::isSaveLevel(PrefStore& store) {
    JsonLevelSave record;
    return StoredRecord::load(store, storeKey, record) == StoredRecord::Status::Loaded;
}

JsonLevelSave JsonLevelSave::getJson(PrefStore& store) {
    JsonLevelSave record;
    if (StoredRecord::load(store, storeKey, record) != StoredRecord::Status::Loaded)
        return JsonLevelSave{};
    return record;
}

void JsonLevelSave::clearJSON(PrefStore& store) {
    store.deleteKey(storeKey);
}

} // namespace sk
