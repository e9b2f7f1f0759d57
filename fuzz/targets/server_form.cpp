// The maker's server's form check and the form body parser below it. An input is the request's
// content type, a line break, then the body.

#include "FuzzCheck.h"

#include "engine/services/FormBody.h"
#include "server/FormCheck.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

using namespace sk;
using fuzz::require;

namespace {

// The two values the game and the server agree on (config/settings.json).
const server::FormCheck& check() {
    static const server::FormCheck c({"31847", "60592"});
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string_view contentType = cut == std::string_view::npos ? input : input.substr(0, cut);
    const std::string_view body = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

    // A body that parses says the same once encoded again.
    const auto fields = FormBody::parse(body);
    if (fields) {
        FormBody again;
        for (const auto& [name, value] : *fields)
            again.add(name, value);
        const auto reread = FormBody::parse(again.encoded());
        require(reread && *reread == *fields, "a parsed body survives its own encoding");
    }

    const server::CheckedRecord record = check().check(contentType, body);
    if (!record.ok()) {
        require(record.status >= 400 && record.status < 500, "a refusal is a 4xx");
        require(!record.reason.empty(), "a refusal says why");
        require(record.fields.empty(), "a refused record holds no fields");
        return 0;
    }
    // An accepted record is what may be stored: a known table, distinct non-empty UTF-8 names.
    require(fields.has_value() && body.size() <= check().maxBodyBytes(), "an accepted body parsed in size");
    require(server::FormCheck::isKnownTable(record.table), "an accepted record names a known table");
    require(record.fields.size() <= server::FormCheck::maxFields, "an accepted record is within the cap");
    std::set<std::string> names;
    for (const auto& [name, value] : record.fields) {
        require(!name.empty() && names.insert(name).second, "accepted names are distinct and non-empty");
        require(server::FormCheck::isUtf8(name) && server::FormCheck::isUtf8(value),
                "accepted text is UTF-8");
    }
    return 0;
}
