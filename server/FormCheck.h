#pragma once
// The checks a posted record passes before it is stored: its form, its table, its fields and the two
// values agreed with the game.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sk::server {

struct CheckedRecord {
    // 200 when the record may be stored; else the 4xx to answer with, and why.
    int status = 200;
    std::string reason;
    std::string table;
    // The record's own name/value pairs, in the order sent (the standard fields included).
    std::vector<std::pair<std::string, std::string>> fields;

    bool ok() const { return status == 200; }
};

class FormCheck {
  public:
    // Bodies longer than this are refused before they are read.
    static constexpr std::size_t defaultMaxBodyBytes = 16 * 1024;
    static constexpr std::size_t maxFields = 64;

    FormCheck(std::array<std::string, 2> agreedValues, std::size_t maxBodyBytes = defaultMaxBodyBytes)
        : agreed_(std::move(agreedValues)), maxBodyBytes_(maxBodyBytes) {}

    // A form with "tb" once (a known table), "names[]" and "values[]" as many times each with
    // different non-empty names, "kv[]" exactly twice with the agreed values in order, nothing else, all
    // of it UTF-8 and within the size cap.
    CheckedRecord check(std::string_view contentType, std::string_view body) const;

    std::size_t maxBodyBytes() const { return maxBodyBytes_; }

    // The tables the game posts to.
    static bool isKnownTable(std::string_view table);
    static bool isUtf8(std::string_view text);

  private:
    std::array<std::string, 2> agreed_;
    std::size_t maxBodyBytes_;
};

} // namespace sk::server
