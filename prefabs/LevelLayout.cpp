/*
 * Turns the JSON text of a level into a LevelLayout, or into one message that names the member at
 * fault. The text passes a nesting check, then the JSON parser, then readLayout, which takes the
 * document apart with a Reader. The Reader's functions return false on failure and store the first
 * message in its error field, so calls are chained and stop at the first fault. Built-in levels
 * take the same path, starting from a default layout.
 */
#include "prefabs/LevelLayout.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>

namespace sk {

namespace {

using Json = nlohmann::ordered_json;

// Layout files are a few levels deep; anything much deeper is not a layout, and refusing it before
// parsing keeps a hostile file from exhausting the stack.
constexpr int maxDepth = 16;

// Counts open brackets on the raw characters, without recursion, so its own stack use does not
// grow with the nesting. Brackets need not match here: a text such as [} passes and is left for
// the parser to refuse.
bool tooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped whatever it is. In "a\"[" the escaped
            // quote does not end the string, so the bracket after it is still text and is not
            // counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

// A member name as a message may show it: control bytes as \xNN, so that a file cannot send escape
// sequences to the terminal its error is printed on.
std::string shownName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control bytes below. Unsigned, the bytes of a UTF-8 letter are copied as they are, while
        // a newline becomes \x0A.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// The words follow "found" in the type messages. All three number kinds read the same, so an
// integer member given 2.5 reports "expected an integer, found a number".
const char* kindName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    default:
        return "something else";
    }
}

// Reads members into fields; the first failure is kept with the member's path.
class Reader {
  public:
    std::string error;

    // Gives back false so that a check can report and leave in one return statement. A later
    // message does not replace the first.
    bool fail(const std::string& path, const std::string& what) {
        if (error.empty())
            error = path + ": " + what;
        return false;
    }

    bool number(const Json& j, const std::string& path, float& out) {
        if (!j.is_number())
            return fail(path, std::string("expected a number, found ") + kindName(j));
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > 1e6)
            return fail(path, "expected a number between -1000000 and 1000000");
        out = float(v);
        return true;
    }

    // A number written as 2.0 is a float to the JSON library and is refused. The range is tested
    // in 64 bits because narrowing first would turn 3000000000 into some other number that fits.
    bool integer(const Json& j, const std::string& path, int32_t& out) {
        if (!j.is_number_integer())
            return fail(path, std::string("expected an integer, found ") + kindName(j));
        const auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return fail(path, "integer out of range");
        out = int32_t(v);
        return true;
    }

    bool text(const Json& j, const std::string& path, std::string& out) {
        if (!j.is_string())
            return fail(path, std::string("expected a string, found ") + kindName(j));
        out = j.get<std::string>();
        return true;
    }

    // Collects into a local vector so that a bad third number leaves `out` whole. The index joins
    // the path, so a fault reads like "exitPoints[2][1]: expected a number, found a string".
    bool vec3(const Json& j, const std::string& path, Vec3& out) {
        if (!j.is_array() || j.size() != 3)
            return fail(path, "expected an array of 3 numbers");
        Vec3 v;
        for (int i = 0; i < 3; ++i)
            if (!number(j[size_t(i)], path + "[" + std::to_string(i) + "]", v[i]))
                return false;
        out = v;
        return true;
    }

    // A member that may be absent: absent keeps `out` as it is, present must read with `read`.
    template <class T>
    bool member(const Json& object, std::string_view key, const std::string& path, T& out,
                bool (Reader::*read)(const Json&, const std::string&, T&)) {
        const auto it = object.find(key);
        return it == object.end() || (this->*read)(*it, join(path, key), out);
    }

    // An object whose members are all among `known`.
    bool object(const Json& j, const std::string& path, std::initializer_list<std::string_view> known) {
        if (!j.is_object())
            return fail(path, std::string("expected an object, found ") + kindName(j));
        // A misspelt member would otherwise be ignored and its field quietly keep the default:
        // "stals" stops the reading with "stals: unknown member".
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool found = false;
            for (std::string_view k : known)
                found = found || it.key() == k;
            if (!found)
                return fail(join(path, shownName(it.key())), "unknown member");
        }
        return true;
    }

    bool array(const Json& j, const std::string& path) {
        if (!j.is_array())
            return fail(path, std::string("expected an array, found ") + kindName(j));
        return true;
    }

    // An array whose entries each read with `read(entry, path[i], element)` into a fresh element;
    // the first entry that fails stops the reading.
    template <class T, class Read>
    bool elements(const Json& j, const std::string& path, std::vector<T>& out, Read read) {
        if (!array(j, path))
            return false;
        // The old entries go only once `j` is known to be an array. A failure further on leaves
        // `out` with the entries read so far.
        out.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            // Starts from the type's defaults, not from the previous entry: a stall that gives no
            // number gets 1, and one that gives no yaw gets 0.
            T element{};
            if (!read(j[i], at(path, i), element))
                return false;
            out.push_back(std::move(element));
        }
        return true;
    }

    // An array member of the document that may be absent: absent keeps `out` as it is, present
    // replaces it with its entries.
    template <class T, class Read>
    bool list(const Json& doc, std::string_view key, std::vector<T>& out, Read read) {
        const auto it = doc.find(key);
        return it == doc.end() || elements(*it, std::string(key), out, read);
    }

    // Members are read straight into `out`, so a box that gives only its size keeps the center it
    // had. The sides are tested after both reads, and zero is refused as well as a negative side.
    bool box(const Json& j, const std::string& path, LevelLayout::Box& out) {
        if (!object(j, path, {"center", "size"}))
            return false;
        if (!member(j, "center", path, out.center, &Reader::vec3) ||
            !member(j, "size", path, out.size, &Reader::vec3))
            return false;
        if (out.size.x <= 0 || out.size.y <= 0 || out.size.z <= 0)
            return fail(path + ".size", "every side must be greater than 0");
        return true;
    }

    // Members of the document itself have an empty path, which must not leave a leading dot:
    // "ground", but "stalls[3].area".
    static std::string join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    static std::string at(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }
};

// The names listed here and the reads below have to be changed together. A name that is only
// listed is accepted and ignored; one that is only read is refused as unknown before its read is
// reached.
bool readLayout(const Json& doc, LevelLayout& out, Reader& r) {
    if (!r.object(doc, "",
                  {"ground", "name", "cameras", "stalls", "spots", "walkRows", "exitParent", "exitPoints",
                   "exitVolume", "nextArea", "nextAreaVolume", "bubbleSizeControlPoint",
                   "bubbleSizeControlPoint2", "floor", "floorColor", "decor"}))
        return false;
    if (!r.member(doc, "ground", "", out.ground, &Reader::integer))
        return false;
    if (!r.member(doc, "name", "", out.name, &Reader::text))
        return false;
    const auto camera = [&r](const Json& j, const std::string& p, LevelLayout::CameraPose& c) {
        return r.object(j, p, {"position", "euler"}) &&
               r.member(j, "position", p, c.position, &Reader::vec3) &&
               r.member(j, "euler", p, c.euler, &Reader::vec3);
    };
    if (!r.list(doc, "cameras", out.cameras, camera))
        return false;
    // The sign of the area is tested last, when the value has been read or is still the default 0.
    // The number has no such lower limit.
    const auto stall = [&r](const Json& j, const std::string& p, LevelLayout::Stall& s) {
        if (!r.object(j, p, {"area", "number", "position", "yaw"}) ||
            !r.member(j, "area", p, s.area, &Reader::integer) ||
            !r.member(j, "number", p, s.number, &Reader::integer) ||
            !r.member(j, "position", p, s.position, &Reader::vec3) ||
            !r.member(j, "yaw", p, s.yaw, &Reader::number))
            return false;
        return s.area >= 0 || r.fail(p + ".area", "must be 0 or more");
    };
    if (!r.list(doc, "stalls", out.stalls, stall))
        return false;
    const auto spot = [&r](const Json& j, const std::string& p, LevelLayout::Spot& s) {
        if (!r.object(j, p, {"area", "position", "yaw"}) ||
            !r.member(j, "area", p, s.area, &Reader::integer) ||
            !r.member(j, "position", p, s.position, &Reader::vec3) ||
            !r.member(j, "yaw", p, s.yaw, &Reader::number))
            return false;
        return s.area >= 0 || r.fail(p + ".area", "must be 0 or more");
    };
    if (!r.list(doc, "spots", out.spots, spot))
        return false;
    // A row is {"z": depth, "y": height (default 0), "x": [positions across]}: one z per row, so the
    // level splits the rows exactly as written.
    const auto walkRow = [&r](const Json& j, const std::string& p, std::vector<Vec3>& row) {
        if (!r.object(j, p, {"x", "y", "z"}))
            return false;
        float y = 0, z = 0;
        // Unlike y, the depth must be given: a silent 0 could merge rows that left it out, as the
        // level tells rows apart by z.
        if (!j.contains("z"))
            return r.fail(p + ".z", "missing");
        if (!r.number(j["z"], p + ".z", z))
            return false;
        if (!r.member(j, "y", p, y, &Reader::number))
            return false;
        if (!j.contains("x"))
            return r.fail(p + ".x", "missing");
        std::vector<float> xs;
        const auto x = [&r](const Json& e, const std::string& at, float& v) { return r.number(e, at, v); };
        if (!r.elements(j["x"], p + ".x", xs, x))
            return false;
        if (xs.empty())
            return r.fail(p + ".x", "a row needs at least one point");
        // A row with z 3 and x [-1, 0, 1] becomes (-1, 0, 3), (0, 0, 3) and (1, 0, 3), in the
        // order written.
        for (const float across : xs)
            row.emplace_back(across, y, z);
        return true;
    };
    if (!r.list(doc, "walkRows", out.walkRows, walkRow))
        return false;
    if (!r.member(doc, "exitParent", "", out.exitParent, &Reader::vec3))
        return false;
    const auto point = [&r](const Json& j, const std::string& p, Vec3& v) { return r.vec3(j, p, v); };
    if (!r.list(doc, "exitPoints", out.exitPoints, point))
        return false;
    if (!r.member(doc, "exitVolume", "", out.exitVolume, &Reader::box))
        return false;
    if (!r.member(doc, "nextArea", "", out.nextArea, &Reader::vec3))
        return false;
    if (!r.member(doc, "nextAreaVolume", "", out.nextAreaVolume, &Reader::box))
        return false;
    if (!r.member(doc, "bubbleSizeControlPoint", "", out.bubbleSizeControlPoint, &Reader::vec3))
        return false;
    if (!r.member(doc, "bubbleSizeControlPoint2", "", out.bubbleSizeControlPoint2, &Reader::vec3))
        return false;
    if (!r.member(doc, "floor", "", out.floor, &Reader::box))
        return false;
    if (!r.member(doc, "floorColor", "", out.floorColor, &Reader::text))
        return false;
    const auto decor = [&r](const Json& j, const std::string& p, LevelLayout::Decor& d) {
        return r.object(j, p, {"name", "position", "size", "color"}) &&
               r.member(j, "name", p, d.name, &Reader::text) &&
               r.member(j, "position", p, d.position, &Reader::vec3) &&
               r.member(j, "size", p, d.size, &Reader::vec3) &&
               r.member(j, "color", p, d.color, &Reader::text);
    };
    return r.list(doc, "decor", out.decor, decor);
}

} // namespace

bool readLevelLayout(std::string_view text, LevelLayout& out, std::string& error) {
    if (tooDeep(text)) {
        error = "layout: nested more than " + std::to_string(maxDepth) + " levels deep";
        return false;
    }
    // The arguments after the range mean no callback and no exceptions, so bad text comes back as
    // a discarded value instead of a throw.
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "layout: not valid JSON";
        return false;
    }
    // Starting from `out` lets members the text leaves out keep the caller's values; working on a
    // copy means a text that fails halfway changes nothing for the caller.
    LevelLayout read = out;
    Reader r;
    if (!readLayout(doc, read, r)) {
        error = r.error;
        return false;
    }
    out = std::move(read);
    return true;
}

// Starts from a fresh LevelLayout, so unlike with readLevelLayout nothing the caller already had
// in `out` shows through.
bool builtInLevelLayout(int ground, LevelLayout& out, std::string& error) {
    const std::string_view text = builtInLevelLayoutText(ground);
    if (text.empty()) {
        error = "no built-in layout for ground " + std::to_string(ground);
        return false;
    }
    LevelLayout read;
    if (!readLevelLayout(text, read, error)) {
        // Puts the ground in front of the reader's message, for example "built-in layout 3:
        // stalls[0].area: must be 0 or more".
        error = "built-in layout " + std::to_string(ground) + ": " + error;
        return false;
    }
    out = std::move(read);
    return true;
}

} // namespace sk
