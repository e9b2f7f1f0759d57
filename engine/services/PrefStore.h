#pragma once
// The persistent key-value store: strings and 32-bit integers under text keys.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class PrefStore {
  public:
    // What a key holds, as far as the store can tell. Unreadable: the store has something under the
    // key but cannot give it back (a damaged page, a value that does not match its recorded kind).
    // Such a key is there: it must never be taken for one that was never written.
    enum class ReadStatus { Missing, Int, String, Unreadable };

    virtual ~PrefStore() = default;

    // A key holds either a string or an integer. Reading a missing key, a key of the other kind, or an
    // unreadable key, gives the default.
    virtual std::string getString(std::string_view key, std::string_view defaultValue = "") const = 0;
    virtual int32_t getInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    // Each write is durable once it returns. False (and a log line) when the store could not write.
    virtual bool setString(std::string_view key, std::string_view value) = 0;
    virtual bool setInt(std::string_view key, int32_t value) = 0;
    // True for a key the store holds, readable or not.
    virtual bool hasKey(std::string_view key) const = 0;
    virtual bool deleteKey(std::string_view key) = 0;
    virtual bool deleteAll() = 0;
    // Every key, sorted, for tools that show what the store holds.
    virtual std::vector<std::string> keys() const = 0;
    // True for a key that holds an integer.
    virtual bool isInt(std::string_view key) const = 0;

    // What `key` holds; for an unreadable key `why` (when given) says what is wrong. A store that
    // cannot hold anything unreadable answers from hasKey and isInt.
    virtual ReadStatus status(std::string_view key, std::string* why = nullptr) const {
        (void)why;
        if (!hasKey(key))
            return ReadStatus::Missing;
        return isInt(key) ? ReadStatus::Int : ReadStatus::String;
    }
    // A quiet moment (between levels): a store that keeps a write-ahead log copies it back into its
    // file now, which takes a few milliseconds, so the log stays small and a power cut can lose only
    // the writes made after it. Nothing to do for other stores.
    virtual void checkpoint() {}
    // Copies whatever `from` holds, as stored (an unreadable value too, where the store can), to `to`.
    // False when there is nothing to copy or the copy could not be written.
    virtual bool copyKey(std::string_view from, std::string_view to) {
        switch (status(from)) {
        case ReadStatus::Int:
            return setInt(to, getInt(from));
        case ReadStatus::String:
            return setString(to, getString(from));
        case ReadStatus::Missing:
        case ReadStatus::Unreadable:
            break;
        }
        return false;
    }
};

} // namespace sk
