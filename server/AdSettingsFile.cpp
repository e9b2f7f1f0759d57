/*
 * Reads the settings file, checks every member, and returns the record re-serialised without
 * whitespace.
 */
#include "server/AdSettingsFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace sk::server {

bool AdSettingsFile::read(std::string& json, std::string& error) const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        error = "cannot read " + path_;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Exceptions are off, so malformed or empty text gives a discarded value, which fails the
    // object test below.
    const auto record = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (!record.is_object()) {
        error = path_ + " is not a JSON object";
        return false;
    }
    for (const auto& [name, value] : record.items()) {
        if (!value.is_number_integer() || value < INT32_MIN || value > INT32_MAX) {
            error = path_ + ": member " + name + " is not a 32-bit integer";
            return false;
        }
    }
    // Written only after all members pass, so a failed read leaves the caller's json untouched.
    json = record.dump();
    return true;
}

} // namespace sk::server
