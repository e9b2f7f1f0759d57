/*
 * Builds the settings by laying JSON texts over built-in defaults, and derives the report address
 * from the result. Both loaders start from a default object and call apply() for each source they
 * can read, the user's file last, so it wins member by member. apply() parses the text and hands
 * its members to MemberReader, which either writes the field or records the name for one log line.
 * Server addresses are checked by isServerUrl and lose a final slash, whether they come from a
 * file or from overrideServer, which must run after loading to win.
 */
#include "engine/services/GameSettings.h"

#include "engine/services/CappedFile.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace sk {
namespace {

using Json = nlohmann::ordered_json;

// The lambda takes unsigned char because std::isdigit is undefined for negative char values, which
// UTF-8 bytes can be.
bool isFiveDigits(const std::string& text) {
    return text.size() == 5 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Reads members into settings, collecting the names it had to skip.
class MemberReader {
  public:
    // Keeps references only: the JSON object and the skipped list must outlive the reader. The
    // prefix makes a nested name readable in the log, as in "adGameIds.ios".
    MemberReader(const Json& object, std::vector<std::string>& skipped, std::string prefix = "")
        : object_(object), skipped_(skipped), prefix_(std::move(prefix)) {}

    // An absent member is no error: the field keeps its value and nothing is recorded. Only a
    // present member of the wrong kind counts as skipped; the readers below follow the same rule.
    void text(const char* name, std::string& field) {
        if (const Json* m = find(name)) {
            if (m->is_string())
                field = m->get<std::string>();
            else
                skip(name);
        }
    }
    void serverUrl(const char* name, std::string& field) {
        if (const Json* m = find(name)) {
            // Empty text is tested first because isServerUrl refuses it, yet here it is a valid
            // way to turn reporting off.
            if (m->is_string() &&
                (m->get<std::string>().empty() || GameSettings::isServerUrl(m->get<std::string>())))
                field = GameSettings::trimServerUrl(m->get<std::string>());
            else
                skip(name);
        }
    }
    void integer(const char* name, int32_t& field) {
        if (const Json* m = find(name)) {
            // The range is compared on the JSON value before narrowing, so 3000000000 is skipped
            // instead of wrapping. 1.0 is skipped too, since it parses as a floating-point number.
            if (m->is_number_integer() && *m >= INT32_MIN && *m <= INT32_MAX)
                field = m->get<int32_t>();
            else
                skip(name);
        }
    }
    void number(const char* name, double& field, double lowest, double highest) {
        if (const Json* m = find(name)) {
            if (m->is_number() && m->get<double>() >= lowest && m->get<double>() <= highest)
                field = m->get<double>();
            else
                skip(name);
        }
    }
    void flag(const char* name, bool& field) {
        if (const Json* m = find(name)) {
            if (m->is_boolean())
                field = m->get<bool>();
            else
                skip(name);
        }
    }
    void formValues(const char* name, std::array<std::string, 2>& field) {
        if (const Json* m = find(name)) {
            // The size is checked before indexing, as reading past the end of a const JSON array
            // is undefined. The pair is replaced as a whole or not at all, so values from two
            // sources never mix.
            if (m->is_array() && m->size() == 2 && (*m)[0].is_string() && (*m)[1].is_string() &&
                isFiveDigits((*m)[0].get<std::string>()) && isFiveDigits((*m)[1].get<std::string>()) &&
                (*m)[0] != (*m)[1])
                field = {(*m)[0].get<std::string>(), (*m)[1].get<std::string>()};
            else
                skip(name);
        }
    }
    // A nested object read member by member as well; anything else there is skipped as a whole.
    const Json* object(const char* name) {
        // Null means absent or not an object, but only the second is recorded. The pointer refers
        // into the parsed document and is valid only while that lives.
        const Json* m = find(name);
        if (m && !m->is_object()) {
            skip(name);
            return nullptr;
        }
        return m;
    }

  private:
    void skip(const char* name) { skipped_.push_back(prefix_ + name); }
    const Json* find(const char* name) const {
        const auto it = object_.find(name);
        return it == object_.end() ? nullptr : &*it;
    }

    const Json& object_;
    std::vector<std::string>& skipped_;
    std::string prefix_;
};

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// With a size cap: a settings path that names a huge file or a pipe fails instead of hanging.
bool readFile(const std::string& path, std::string& text) {
    // The reason is dropped: load() words its own warning for the repository file, and an
    // unreadable user file is passed over silently.
    std::string why;
    return CappedFile::read(path, CappedFile::textLimit, text, why);
}

} // namespace

// The result of apply() is ignored on purpose: it has logged what it skipped, and the members it
// accepted are already in place.
GameSettings GameSettings::load(const std::string& repositoryFile, const std::string& userFile) {
    GameSettings settings;
    std::string text;
    if (readFile(repositoryFile, text))
        settings.apply(text, repositoryFile);
    else
        Log::warn("Settings: cannot read " + repositoryFile + "; built-in defaults, reporting off");
    if (!userFile.empty() && readFile(userFile, text))
        settings.apply(text, userFile);
    return settings;
}

GameSettings GameSettings::loadOver(std::string_view repositoryText, std::string_view origin,
                                    const std::string& userFile) {
    GameSettings settings;
    settings.apply(repositoryText, origin);
    std::string text;
    if (!userFile.empty() && readFile(userFile, text))
        settings.apply(text, userFile);
    return settings;
}

std::string GameSettings::userFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative or empty XDG_CONFIG_HOME is ignored, so the path never depends on the working
    // directory.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return "";
        base = std::string(home) + "/.config";
    }
    return base + "/stallkeeper/" + std::string(fileName);
}

// Not all or nothing: members are written as they are read, so the good ones stay even when this
// returns false.
bool GameSettings::apply(std::string_view text, std::string_view origin) {
    // With exceptions off, broken JSON gives a discarded value, which is not an object, so the
    // check below catches syntax errors as well as arrays and plain values.
    const Json document = Json::parse(text, nullptr, false);
    if (!document.is_object()) {
        Log::warn("Settings: " + std::string(origin) + " is not a JSON object; ignored");
        return false;
    }
    std::vector<std::string> skipped;
    MemberReader read(document, skipped);
    read.serverUrl("serverUrl", serverUrl);
    read.serverUrl("developmentServerUrl", developmentServerUrl);
    read.formValues("formValues", formValues);
    if (const Json* ids = read.object("adGameIds")) {
        // Shares the skipped list with the outer reader, so nested names end up in the same log
        // line.
        MemberReader idRead(*ids, skipped, "adGameIds.");
        idRead.text("android", androidGameId);
        idRead.text("ios", iosGameId);
    }
    read.text("appId", appId);
    read.integer("version", version);
    read.number("webMaxPixelRatio", webMaxPixelRatio, 0.5, 8);
    if (const Json* failures = read.object("adFailures")) {
        MemberReader failRead(*failures, skipped, "adFailures.");
        failRead.flag("initialise", adFailInitialise);
        failRead.flag("load", adFailLoad);
        failRead.flag("show", adFailShow);
    }
    if (skipped.empty())
        return true;
    Log::warn("Settings: " + std::string(origin) + ": kept the earlier value of " + joined(skipped) +
              " (wrong kind or form)");
    return false;
}

bool GameSettings::overrideServer(std::string_view url, std::string& error) {
    if (!url.empty() && !isServerUrl(url)) {
        error = "--server takes a scheme, host and port such as http://127.0.0.1:8765";
        return false;
    }
    serverUrl = trimServerUrl(url);
    return true;
}

std::string GameSettings::reportBaseUrl(bool development) const {
    const std::string& base = development ? developmentServerUrl : serverUrl;
    if (base.empty() || !formValuesUsable())
        return "";
    return base + std::string(development ? developmentReportPath : reportPath);
}

// Checked at each use because the field is public and starts as two empty strings, which fail here
// and keep reporting off.
bool GameSettings::formValuesUsable() const {
    return isFiveDigits(formValues[0]) && isFiveDigits(formValues[1]) && formValues[0] != formValues[1];
}

bool GameSettings::isServerUrl(std::string_view url) {
    std::string_view rest;
    if (url.rfind("http://", 0) == 0)
        rest = url.substr(7);
    else if (url.rfind("https://", 0) == 0)
        rest = url.substr(8);
    else
        return false;
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    std::string_view host = rest;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        // A position of 1 means "[]", an empty address.
        if (close == std::string_view::npos || close == 1)
            return false;
        host = rest.substr(1, close - 1);
        if (!std::all_of(host.begin(), host.end(),
                         [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }))
            return false;
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return false;
        port = after.empty() ? after : after.substr(1);
        if (!after.empty() && port.empty())
            return false;
    } else {
        // Splits at the first colon, so in "host:1:2" the port becomes "1:2" and fails the digit
        // test.
        const std::size_t colon = rest.find(':');
        if (colon != std::string_view::npos) {
            host = rest.substr(0, colon);
            port = rest.substr(colon + 1);
            // Refused here, since the shared port check below takes an empty port to mean that
            // none was given.
            if (port.empty())
                return false;
        }
        if (host.empty() || host.front() == '-' || host.front() == '.' ||
            !std::all_of(host.begin(), host.end(),
                         [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; }))
            return false;
    }
    if (!port.empty()) {
        // Five digits at most keeps the number within 99999, so atoi cannot overflow; the range
        // test then refuses 0 and 65536.
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        const int value = std::atoi(std::string(port).c_str());
        if (value < 1 || value > 65535)
            return false;
    }
    return true;
}

// Does no checking of its own; callers validate first. Empty text stays empty.
std::string GameSettings::trimServerUrl(std::string_view url) {
    if (!url.empty() && url.back() == '/')
        url.remove_suffix(1);
    return std::string(url);
}

// Uses the member names apply() reads, so the output can serve as a settings file. dump() throws
// if a string is not valid UTF-8.
std::string GameSettings::toJson() const {
    Json out;
    out["serverUrl"] = serverUrl;
    out["developmentServerUrl"] = developmentServerUrl;
    out["formValues"] = formValues;
    out["adGameIds"] = {{"android", androidGameId}, {"ios", iosGameId}};
    out["appId"] = appId;
    out["version"] = version;
    out["webMaxPixelRatio"] = webMaxPixelRatio;
    out["adFailures"] = {{"initialise", adFailInitialise}, {"load", adFailLoad}, {"show", adFailShow}};
    return out.dump(2);
}

} // namespace sk
