#include "app/headless/AutoPlayState.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace sk {

namespace {

// A reading position in the line; every reader below moves `p` past what it read and returns false
// (leaving the line unread) on anything that is not JSON.
using Cursor = const char*;

void skipSpace(Cursor& p, Cursor end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
}

bool literal(Cursor& p, Cursor end, std::string_view word) {
    if (size_t(end - p) < word.size() || std::string_view(p, word.size()) != word)
        return false;
    p += word.size();
    return true;
}

// A string's text between its quotes, escapes still in it; `escaped` says whether there are any. A
// plain loop: most strings are member names a few letters long.
bool rawString(Cursor& p, Cursor end, std::string_view& raw, bool& escaped) {
    if (p >= end || *p != '"')
        return false;
    const Cursor start = ++p;
    escaped = false;
    while (p < end) {
        if (*p == '"') {
            raw = std::string_view(start, size_t(p - start));
            ++p;
            return true;
        }
        if (*p == '\\') {
            // The escaped character (a quote among them) is part of the text.
            escaped = true;
            if (end - p < 2)
                return false;
            p += 2;
            continue;
        }
        ++p;
    }
    return false;
}

bool stringValue(Cursor& p, Cursor end, std::string& out) {
    const Cursor start = p;
    std::string_view raw;
    bool escaped = false;
    if (!rawString(p, end, raw, escaped))
        return false;
    if (!escaped) {
        out.assign(raw);
        return true;
    }
    // Rare (the game's words are plain): the library decodes the escapes.
    const auto j = nlohmann::json::parse(std::string_view(start, size_t(p - start)), nullptr, false);
    if (j.is_discarded() || !j.is_string())
        return false;
    out = j.get<std::string>();
    return true;
}

// A number token; `whole` when it has no fraction or exponent (what the library reads as an integer).
bool numberToken(Cursor& p, Cursor end, std::string_view& token, bool& whole) {
    const Cursor start = p;
    whole = true;
    if (p < end && *p == '-')
        ++p;
    while (p < end &&
           ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' || *p == '-')) {
        if (*p == '.' || *p == 'e' || *p == 'E')
            whole = false;
        ++p;
    }
    token = std::string_view(start, size_t(p - start));
    return p > start && !(token.size() == 1 && token[0] == '-');
}

bool skipValue(Cursor& p, Cursor end);

// Calls member(key) for each member of the object at `p`; member reads the value or skips it.
template <class Member>
bool object(Cursor& p, Cursor end, Member member) {
    skipSpace(p, end);
    if (p >= end || *p != '{')
        return false;
    ++p;
    skipSpace(p, end);
    if (p < end && *p == '}') {
        ++p;
        return true;
    }
    for (;;) {
        skipSpace(p, end);
        std::string_view key;
        bool escaped = false;
        if (!rawString(p, end, key, escaped))
            return false;
        skipSpace(p, end);
        if (p >= end || *p != ':')
            return false;
        ++p;
        skipSpace(p, end);
        // A key with escapes is none of the plain names read here.
        if (!(escaped ? skipValue(p, end) : member(key)))
            return false;
        skipSpace(p, end);
        if (p < end && *p == ',') {
            ++p;
            continue;
        }
        if (p < end && *p == '}') {
            ++p;
            return true;
        }
        return false;
    }
}

// Calls entry() for each entry of the array at `p`.
template <class Entry>
bool array(Cursor& p, Cursor end, Entry entry) {
    if (p >= end || *p != '[')
        return false;
    ++p;
    skipSpace(p, end);
    if (p < end && *p == ']') {
        ++p;
        return true;
    }
    for (;;) {
        skipSpace(p, end);
        if (!entry())
            return false;
        skipSpace(p, end);
        if (p < end && *p == ',') {
            ++p;
            continue;
        }
        if (p < end && *p == ']') {
            ++p;
            return true;
        }
        return false;
    }
}

bool skipValue(Cursor& p, Cursor end) {
    skipSpace(p, end);
    if (p >= end)
        return false;
    switch (*p) {
    case '"': {
        std::string_view raw;
        bool escaped = false;
        return rawString(p, end, raw, escaped);
    }
    case '{':
        return object(p, end, [&](std::string_view) { return skipValue(p, end); });
    case '[':
        return array(p, end, [&] { return skipValue(p, end); });
    case 't':
        return literal(p, end, "true");
    case 'f':
        return literal(p, end, "false");
    case 'n':
        return literal(p, end, "null");
    default: {
        std::string_view token;
        bool whole = false;
        return numberToken(p, end, token, whole);
    }
    }
}

// A member name against a plain name, compared at a length known when compiling (no call to memcmp:
// the names are compared a few hundred times a line).
template <size_t N>
bool is(std::string_view key, const char (&name)[N]) {
    return key.size() == N - 1 && __builtin_memcmp(key.data(), name, N - 1) == 0;
}

bool startsNumber(Cursor p, Cursor end) {
    return p < end && (*p == '-' || (*p >= '0' && *p <= '9'));
}

// Values read as a whole number, as a number, as a flag or as a text: anything else is skipped and
// reads as nothing (or false, or empty).
bool wholeValue(Cursor& p, Cursor end, std::optional<int64_t>& out) {
    out.reset();
    if (!startsNumber(p, end))
        return skipValue(p, end);
    std::string_view token;
    bool whole = false;
    if (!numberToken(p, end, token, whole))
        return false;
    if (whole) {
        int64_t v = 0;
        uint64_t u = 0;
        if (std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc())
            out = v;
        else if (std::from_chars(token.data(), token.data() + token.size(), u).ec == std::errc())
            out = int64_t(u);
    }
    return true;
}

bool intValue(Cursor& p, Cursor end, std::optional<int>& out) {
    std::optional<int64_t> v;
    if (!wholeValue(p, end, v))
        return false;
    out = v ? std::optional<int>(int(*v)) : std::nullopt;
    return true;
}

bool numberValue(Cursor& p, Cursor end, std::optional<double>& out) {
    out.reset();
    if (!startsNumber(p, end))
        return skipValue(p, end);
    std::string_view token;
    bool whole = false;
    if (!numberToken(p, end, token, whole))
        return false;
    // strtod, as the library reads numbers (the browser's standard library has no from_chars for them).
    char text[64];
    if (token.size() < sizeof text) {
        std::memcpy(text, token.data(), token.size());
        text[token.size()] = '\0';
        char* stop = nullptr;
        const double v = std::strtod(text, &stop);
        if (stop == text + token.size())
            out = v;
    }
    return true;
}

bool flagValue(Cursor& p, Cursor end, bool& out) {
    out = literal(p, end, "true");
    return out || skipValue(p, end);
}

bool textValue(Cursor& p, Cursor end, std::string& out) {
    out.clear();
    if (p < end && *p == '"')
        return stringValue(p, end, out);
    return skipValue(p, end);
}

// A member that is an object when it is one; anything else is skipped.
template <class Member>
bool objectOrSkip(Cursor& p, Cursor end, Member member) {
    if (p < end && *p == '{')
        return object(p, end, member);
    return skipValue(p, end);
}

// A list whose entries `member` reads when the member is an array; anything else is skipped.
template <class T, class Member>
bool listOf(Cursor& p, Cursor end, std::vector<T>& out, Member member) {
    out.clear();
    if (p >= end || *p != '[')
        return skipValue(p, end);
    return array(p, end, [&] {
        T& entry = out.emplace_back();
        return objectOrSkip(p, end, [&](std::string_view key) { return member(entry, key); });
    });
}

} // namespace

AutoPlayState AutoPlayState::read(std::string_view line) {
    AutoPlayState s;
    s.readFrom(line);
    return s;
}

void AutoPlayState::readFrom(std::string_view line) {
    AutoPlayState& s = *this;
    s.clear();
    Cursor p = line.data();
    const Cursor end = line.data() + line.size();
    const auto element = [&p, end](Element& e, std::string_view key) {
        if (is(key, "index"))
            return intValue(p, end, e.index);
        if (is(key, "state"))
            return intValue(p, end, e.state);
        if (is(key, "kind"))
            return intValue(p, end, e.kind);
        if (is(key, "price"))
            return intValue(p, end, e.price);
        if (is(key, "number"))
            return intValue(p, end, e.number);
        if (is(key, "type"))
            return intValue(p, end, e.type);
        if (is(key, "direction"))
            return intValue(p, end, e.direction);
        if (is(key, "full"))
            return flagValue(p, end, e.full);
        if (is(key, "ready"))
            return flagValue(p, end, e.ready);
        return skipValue(p, end);
    };
    const auto customer = [&p, end](Customer& c, std::string_view key) {
        if (is(key, "id"))
            return wholeValue(p, end, c.id);
        if (is(key, "mode"))
            return intValue(p, end, c.mode);
        if (is(key, "kind"))
            return intValue(p, end, c.kind);
        if (is(key, "number"))
            return intValue(p, end, c.number);
        if (is(key, "direction"))
            return intValue(p, end, c.direction);
        if (is(key, "type"))
            return intValue(p, end, c.type);
        if (is(key, "money"))
            return intValue(p, end, c.money);
        if (is(key, "spot"))
            return intValue(p, end, c.spot);
        return skipValue(p, end);
    };
    const bool ok = object(p, end, [&](std::string_view key) {
        if (is(key, "time"))
            return numberValue(p, end, s.time);
        if (is(key, "playTime"))
            return numberValue(p, end, s.playTime);
        if (is(key, "phase"))
            return textValue(p, end, s.phase);
        if (is(key, "levelNumber"))
            return intValue(p, end, s.levelNumber);
        if (is(key, "definition"))
            return intValue(p, end, s.definition);
        if (is(key, "money"))
            return intValue(p, end, s.money);
        if (is(key, "nextLevelValue"))
            return intValue(p, end, s.nextLevelValue);
        if (is(key, "arrived"))
            return intValue(p, end, s.arrived);
        if (is(key, "served"))
            return intValue(p, end, s.served);
        if (is(key, "hud"))
            return objectOrSkip(p, end, [&](std::string_view k) {
                if (!is(k, "loading"))
                    return skipValue(p, end);
                s.loadingHidden = literal(p, end, "false");
                return s.loadingHidden || skipValue(p, end);
            });
        if (is(key, "finish"))
            return objectOrSkip(p, end, [&](std::string_view k) {
                return is(k, "active") ? flagValue(p, end, s.finishActive) : skipValue(p, end);
            });
        if (is(key, "ads"))
            return objectOrSkip(p, end, [&](std::string_view k) {
                return is(k, "showing") ? textValue(p, end, s.adShowing) : skipValue(p, end);
            });
        if (is(key, "rate"))
            return objectOrSkip(p, end, [&](std::string_view k) {
                if (is(k, "open"))
                    return flagValue(p, end, s.rateOpen);
                if (is(k, "neverShown"))
                    return flagValue(p, end, s.rateNeverShown);
                if (is(k, "laterShown"))
                    return flagValue(p, end, s.rateLaterShown);
                return skipValue(p, end);
            });
        if (is(key, "customers"))
            return listOf(p, end, s.customers, customer);
        if (is(key, "stalls"))
            return listOf(p, end, s.stalls, element);
        if (is(key, "spots"))
            return listOf(p, end, s.spots, element);
        return skipValue(p, end);
    });
    skipSpace(p, end);
    if (!ok || p != end)
        s.clear();
}

void AutoPlayState::clear() {
    time.reset();
    playTime.reset();
    levelNumber.reset();
    definition.reset();
    money.reset();
    nextLevelValue.reset();
    arrived.reset();
    served.reset();
    phase.clear();
    loadingHidden = finishActive = false;
    adShowing.clear();
    rateOpen = rateNeverShown = rateLaterShown = false;
    customers.clear();
    stalls.clear();
    spots.clear();
}

const AutoPlayState::Element* AutoPlayState::element(bool stall, int index) const {
    for (const Element& e : stall ? stalls : spots)
        if (e.index.value_or(-1) == index)
            return &e;
    return nullptr;
}

} // namespace sk
