/*
 * Keeps preferences in the browser's localStorage as JSON under prefixed names. The JavaScript
 * functions do the storage work and turn exceptions into result codes, which the C++ side maps to
 * kinds, return values and log lines. The getters and key tests go through read(), and writes and
 * deletions through reportWrite(). Texts of unknown length cross in two steps: JavaScript parks
 * the bytes and gives their length, then C++ makes room and copies them, so a parked text must be
 * taken before the next read.
 */
#include "engine/backends/web/LocalStoragePrefStore.h"

#include "engine/core/Log.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <optional>

namespace sk {
namespace {

// The page side. Texts cross as UTF-8 bytes with their length (so a NUL byte is just a byte); a text
// read from storage is parked in Module.skStorePending until the C++ side has made room and takes it.
// Result codes: reads give 0 missing, 1 integer, 2 text, 3 damaged, -1 key not UTF-8, -2 storage
// blocked; writes give 0 done, 1 key not UTF-8, 2 value not UTF-8, 3 storage refused (full or blocked).
// (The bodies compare with == and !=: clang-format would split a === into "== =".)

EM_JS(int, sk_store_available, (), {
    try {
        // Merely touching window.localStorage can throw when the page is denied storage, so even
        // this test sits inside the try.
        return window.localStorage ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, sk_store_read, (const char* keyPtr, int keyLen, int32_t* out), {
    var key;
    try {
        // A fatal decoder throws on bad bytes. The default one would put replacement characters in
        // their place, and two different broken keys could then land on the same stored name.
        key = new TextDecoder('utf-8', {fatal : true}).decode(HEAPU8.subarray(keyPtr, keyPtr + keyLen));
    } catch (e) {
        return -1;
    }
    var raw;
    try {
        raw = window.localStorage.getItem(key);
    } catch (e) {
        return -2;
    }
    if (raw == null)
        return 0;
    var v;
    try {
        // Text that some other code stored without JSON quoting, such as a bare hello, fails to
        // parse and counts as damaged.
        v = JSON.parse(raw);
    } catch (e) {
        return 3;
    }
    if (typeof v == 'number' && Number.isInteger(v) && v >= -2147483648 && v <= 2147483647) {
        // The heap view is indexed in 4-byte units, so the byte address is divided by four.
        HEAP32[out >> 2] = v;
        return 1;
    }
    if (typeof v == 'string') {
        // The length given back is that of the UTF-8 bytes, not of the JavaScript string: "é" has
        // length 1 there but needs 2 bytes.
        Module.skStorePending = new TextEncoder().encode(v);
        HEAP32[out >> 2] = Module.skStorePending.length;
        return 2;
    }
    return 3;
});

EM_JS(void, sk_store_take_pending, (char* dst), {
    HEAPU8.set(Module.skStorePending, dst);
    Module.skStorePending = null;
});

EM_JS(int, sk_store_write,
      (const char* keyPtr, int keyLen, int isText, const char* textPtr, int textLen, int32_t number), {
          var decoder = new TextDecoder('utf-8', {fatal : true});
          var key;
          var value;
          try {
              key = decoder.decode(HEAPU8.subarray(keyPtr, keyPtr + keyLen));
          } catch (e) {
              return 1;
          }
          if (isText) {
              try {
                  // The JSON quotes keep the kinds apart: the text 5 is stored as "5" with its
                  // quotes, the integer 5 as a bare 5.
                  value = JSON.stringify(decoder.decode(HEAPU8.subarray(textPtr, textPtr + textLen)));
              } catch (e) {
                  return 2;
              }
          } else {
              value = JSON.stringify(number);
          }
          try {
              window.localStorage.setItem(key, value);
          } catch (e) {
              return 3;
          }
          return 0;
      });

EM_JS(int, sk_store_remove, (const char* keyPtr, int keyLen), {
    var key;
    try {
        key = new TextDecoder('utf-8', {fatal : true}).decode(HEAPU8.subarray(keyPtr, keyPtr + keyLen));
    } catch (e) {
        return 1;
    }
    try {
        // Removing a name that is not there is no error, so deleting a missing key reports
        // success.
        window.localStorage.removeItem(key);
    } catch (e) {
        return 3;
    }
    return 0;
});

// Every stored name that starts with the prefix, parked in Module.skStoreNames as UTF-8 bytes; the
// count, or -2 when storage is blocked.
EM_JS(int, sk_store_list, (const char* prefixPtr, int prefixLen), {
    var prefix = new TextDecoder().decode(HEAPU8.subarray(prefixPtr, prefixPtr + prefixLen));
    var names = [];
    try {
        // The names are all gathered before anything is removed, because removing an entry while
        // walking by index would shift the others and skip some.
        var storage = window.localStorage;
        for (var i = 0; i < storage.length; ++i) {
            var name = storage.key(i);
            if (name != null && name.startsWith(prefix))
                names.push(new TextEncoder().encode(name));
        }
    } catch (e) {
        return -2;
    }
    Module.skStoreNames = names;
    return names.length;
});

EM_JS(int, sk_store_listed_length, (int index), { return Module.skStoreNames[index].length; });

EM_JS(void, sk_store_listed_copy, (int index, char* dst), { HEAPU8.set(Module.skStoreNames[index], dst); });

EM_JS(void, sk_store_list_done, (), { Module.skStoreNames = null; });

std::string storedName(std::string_view key) {
    std::string name(LocalStoragePrefStore::keyPrefix);
    name += key;
    return name;
}

// Every stored name under the prefix, prefix included; nullopt when storage is blocked.
std::optional<std::vector<std::string>> listStoredNames() {
    const auto prefix = LocalStoragePrefStore::keyPrefix;
    const int count = sk_store_list(prefix.data(), int(prefix.size()));
    if (count < 0)
        return std::nullopt;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // The string is sized first because the copy writes straight into its buffer and checks no
        // bounds.
        std::string name(size_t(sk_store_listed_length(i)), '\0');
        sk_store_listed_copy(i, name.data());
        names.push_back(std::move(name));
    }
    sk_store_list_done();
    return names;
}

// Turns a write or remove code into success or a logged failure. Removal gives no code 2, so that
// message is for values alone.
bool reportWrite(int code, std::string_view key, const char* what) {
    switch (code) {
    case 0:
        return true;
    case 1:
        Log::warn(std::string("LocalStoragePrefStore: cannot ") + what + " a key that is not UTF-8 text");
        return false;
    case 2:
        Log::warn("LocalStoragePrefStore: cannot store a value that is not UTF-8 text under \"" +
                  std::string(key) + "\"");
        return false;
    default:
        Log::warn(std::string("LocalStoragePrefStore: the browser refused to ") + what + " \"" +
                  std::string(key) + "\" (storage full or blocked)");
        return false;
    }
}

} // namespace

bool LocalStoragePrefStore::available() {
    return sk_store_available() != 0;
}

LocalStoragePrefStore::Kind LocalStoragePrefStore::read(std::string_view key, std::string* text,
                                                        int32_t* number) const {
    const std::string name = storedName(key);
    int32_t value = 0;
    // Missing (0), a key that is not UTF-8 (-1) and blocked storage (-2) all fall to the default
    // branch and read as Missing, without a log line.
    switch (sk_store_read(name.data(), int(name.size()), &value)) {
    case 1:
        if (number)
            *number = value;
        return Kind::Int;
    case 2: {
        // The parked text must be taken even when the caller wants none of it.
        std::string bytes(size_t(value), '\0');
        sk_store_take_pending(bytes.data());
        if (text)
            *text = std::move(bytes);
        return Kind::String;
    }
    case 3:
        reportDamaged(key);
        return Kind::Damaged;
    default:
        return Kind::Missing;
    }
}

void LocalStoragePrefStore::reportDamaged(std::string_view key) const {
    // The set is mutable because reads are const, and a key stays in it for the life of this
    // object.
    if (reportedDamaged_.count(key))
        return;
    reportedDamaged_.emplace(key);
    Log::warn("LocalStoragePrefStore: \"" + storedName(key) +
              "\" holds neither an integer nor a text; it reads as missing");
}

std::string LocalStoragePrefStore::getString(std::string_view key, std::string_view defaultValue) const {
    std::string text;
    // An integer under this key gives the default too; nothing is converted between the kinds.
    if (read(key, &text, nullptr) == Kind::String)
        return text;
    return std::string(defaultValue);
}

int32_t LocalStoragePrefStore::getInt(std::string_view key, int32_t defaultValue) const {
    int32_t number = 0;
    if (read(key, nullptr, &number) == Kind::Int)
        return number;
    return defaultValue;
}

bool LocalStoragePrefStore::setString(std::string_view key, std::string_view value) {
    const std::string name = storedName(key);
    return reportWrite(sk_store_write(name.data(), int(name.size()), 1, value.data(), int(value.size()), 0),
                       key, "write");
}

bool LocalStoragePrefStore::setInt(std::string_view key, int32_t value) {
    const std::string name = storedName(key);
    return reportWrite(sk_store_write(name.data(), int(name.size()), 0, nullptr, 0, value), key, "write");
}

bool LocalStoragePrefStore::hasKey(std::string_view key) const {
    const Kind kind = read(key, nullptr, nullptr);
    // A damaged entry counts as absent, in line with the getters, which give their default for it.
    return kind == Kind::Int || kind == Kind::String;
}

bool LocalStoragePrefStore::isInt(std::string_view key) const {
    return read(key, nullptr, nullptr) == Kind::Int;
}

bool LocalStoragePrefStore::deleteKey(std::string_view key) {
    const std::string name = storedName(key);
    return reportWrite(sk_store_remove(name.data(), int(name.size())), key, "delete");
}

bool LocalStoragePrefStore::deleteAll() {
    // Only our own names: other pages of the same site keep theirs.
    const auto names = listStoredNames();
    if (!names) {
        Log::warn("LocalStoragePrefStore: the browser refused to delete the store (storage blocked)");
        return false;
    }
    bool ok = true;
    // The removal stands before "&& ok", so a failure does not stop the names after it from being
    // tried. Working from stored names also clears damaged entries. The log gets the key without
    // its prefix: "stallkeeper:gold" becomes "gold".
    for (const std::string& name : *names)
        ok = reportWrite(sk_store_remove(name.data(), int(name.size())),
                         std::string_view(name).substr(keyPrefix.size()), "delete") &&
             ok;
    return ok;
}

std::vector<std::string> LocalStoragePrefStore::keys() const {
    std::vector<std::string> out;
    if (auto names = listStoredNames()) {
        for (const std::string& name : *names) {
            std::string key = name.substr(keyPrefix.size());
            // Leaves out damaged entries, so every key listed was readable as an integer or a text
            // just now.
            if (hasKey(key))
                out.push_back(std::move(key));
        }
    }
    // The browser promises no useful order for stored names; sorting makes the list repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace sk
