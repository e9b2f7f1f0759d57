#pragma once
// A web form body (application/x-www-form-urlencoded): fields in the order added, each encoded on its own.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sk {

class FormBody {
  public:
    using Field = std::pair<std::string, std::string>;

    static constexpr std::string_view contentType = "application/x-www-form-urlencoded";

    // Appends a field; a name may repeat ("names[]"), and the order is kept.
    FormBody& add(std::string_view name, std::string_view value);
    const std::vector<Field>& fields() const { return fields_; }
    // "name=value&name=value", every byte outside A-Z a-z 0-9 - . _ ~ as %XX (so UTF-8 text goes as its
    // bytes, and "&", "=", "+", "[" and "]" never change the form's shape).
    std::string encoded() const;

    // One name or value, encoded as above.
    static std::string encode(std::string_view text);
    // The fields of an encoded body, in order ("+" reads as a space). Empty pieces between "&" are
    // skipped; nullopt when a "%" is not followed by two hex digits.
    static std::optional<std::vector<Field>> parse(std::string_view body);
    // One encoded name or value; nullopt for a broken "%" escape.
    static std::optional<std::string> decode(std::string_view text);

  private:
    std::vector<Field> fields_;
};

} // namespace sk
