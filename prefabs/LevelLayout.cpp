/*
 * Turns the JSON text of a level layout into a LevelLayout, either over values the caller already
 * holds or, for a built-in ground, over a fresh default one. Text passes a bracket-depth scan
 * first, then the JSON parser, then readLayout, which walks the document member by member through
 * a Reader. The Reader carries the shared state: the first failure, stored with the path of the
 * member that caused it, while false travels back up the calls. All reading goes into a scratch
 * copy, so the caller's layout changes only when the whole document has been accepted.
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

// Counts open brackets in the raw text without parsing it. Stray closing brackets can take the
// depth below zero, which does no harm here because the parser then rejects the text.
bool tooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped whatever it is, so the quote in "a\"["
            // does not end the string and the bracket after it stays uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            // Brackets inside a string are plain text and must not change the depth.
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            // With a limit of 16, sixteen nested brackets pass and the seventeenth stops the scan
            // at once.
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
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below as
        // control bytes. The cast keeps UTF-8 names readable, while an escape byte becomes \x1B.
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

// Words for error messages, with the article included so they fit straight after "found". The
// three number types share one wording because the difference rarely helps whoever edits the file.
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

    // Always returns false, so a caller can record the error and leave in one statement. A later
    // failure does not overwrite the first.
    bool fail(const std::string& path, const std::string& what) {
        if (error.empty())
            error = path + ": " + what;
        return false;
    }

    // The range is tested on the double, before narrowing to float, and both ends are allowed. On
    // failure `out` is left as it was.
    bool number(const Json& j, const std::string& path, float& out) {
        if (!j.is_number())
            return fail(path, std::string("expected a number, found ") + kindName(j));
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > 1e6)
            return fail(path, "expected a number between -1000000 and 1000000");
        out = float(v);
        return true;
    }

    // Goes by how the JSON number was written: 3 is accepted, but 3.0 is stored as a float and
    // refused. The value is fetched as 64 bits so that 3000000000 can be seen to exceed int32_t
    // before the cast.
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

    bool vec3(const Json& j, const std::string& path, Vec3& out) {
        if (!j.is_array() || j.size() != 3)
            return fail(path, "expected an array of 3 numbers");
        // Collected in a local so that a bad third number does not leave `out` with two new
        // components and one old.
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
        // `read` is a pointer to one of the Reader methods, and T ties the type of the field to
        // the method that can fill it. The path is extended only when the member is present, so an
        // error names the full place, such as cameras[0].position.
        const auto it = object.find(key);
        return it == object.end() || (this->*read)(*it, join(path, key), out);
    }

    // An object whose members are all among `known`.
    bool object(const Json& j, const std::string& path, std::initializer_list<std::string_view> known) {
        // Refusing unknown members turns a misspelt key into an error. Otherwise, since absent
        // members are allowed, the typo would silently leave the old value in place.
        if (!j.is_object())
            return fail(path, std::string("expected an object, found ") + kindName(j));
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

    // Either member may be absent and then keeps what `out` already held. A failure can leave
    // `out` half updated, which readLevelLayout hides by reading into a copy.
    bool box(const Json& j, const std::string& path, LevelLayout::Box& out) {
        if (!object(j, path, {"center", "size"}))
            return false;
        if (!member(j, "center", path, out.center, &Reader::vec3) ||
            !member(j, "size", path, out.size, &Reader::vec3))
            return false;
        // Tested after merging, so a size that was kept rather than read must satisfy the rule
        // too.
        if (out.size.x <= 0 || out.size.y <= 0 || out.size.z <= 0)
            return fail(path + ".size", "every side must be greater than 0");
        return true;
    }

    // The top level has an empty path, so its members appear as "floor" rather than ".floor".
    static std::string join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    static std::string at(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }
};

// Applies the document on top of `out`. Absent members keep their value, but a list that is
// present replaces the old list as a whole, so "stalls": [] leaves no stalls. Reading stops at the
// first failure with `out` partly changed, so the caller must pass a copy it can throw away.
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
    // The contains test is required: operator[] on a const Json must not be given a key that is
    // missing.
    if (doc.contains("cameras")) {
        const Json& a = doc["cameras"];
        if (!r.array(a, "cameras"))
            return false;
        out.cameras.clear();
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string p = Reader::at("cameras", i);
            // Each entry starts from the struct's defaults, not from the entry that stood at the
            // same index before.
            LevelLayout::CameraPose c;
            if (!r.object(a[i], p, {"position", "euler"}))
                return false;
            if (!r.member(a[i], "position", p, c.position, &Reader::vec3))
                return false;
            if (!r.member(a[i], "euler", p, c.euler, &Reader::vec3))
                return false;
            out.cameras.push_back(c);
        }
    }
    if (doc.contains("stalls")) {
        const Json& a = doc["stalls"];
        if (!r.array(a, "stalls"))
            return false;
        out.stalls.clear();
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string p = Reader::at("stalls", i);
            LevelLayout::Stall s;
            if (!r.object(a[i], p, {"area", "number", "position", "yaw"}))
                return false;
            if (!r.member(a[i], "area", p, s.area, &Reader::integer))
                return false;
            if (!r.member(a[i], "number", p, s.number, &Reader::integer))
                return false;
            if (!r.member(a[i], "position", p, s.position, &Reader::vec3))
                return false;
            if (!r.member(a[i], "yaw", p, s.yaw, &Reader::number))
                return false;
            // Checked after the member read, so it covers the default as well. Only the lower
            // bound is tested, since the upper one depends on how many cameras there are.
            if (s.area < 0)
                return r.fail(p + ".area", "must be 0 or more");
            out.stalls.push_back(s);
        }
    }
    if (doc.contains("spots")) {
        const Json& a = doc["spots"];
        if (!r.array(a, "spots"))
            return false;
        out.spots.clear();
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string p = Reader::at("spots", i);
            LevelLayout::Spot s;
            if (!r.object(a[i], p, {"area", "position", "yaw"}))
                return false;
            if (!r.member(a[i], "area", p, s.area, &Reader::integer))
                return false;
            if (!r.member(a[i], "position", p, s.position, &Reader::vec3))
                return false;
            if (!r.member(a[i], "yaw", p, s.yaw, &Reader::number))
                return false;
            if (s.area < 0)
                return r.fail(p + ".area", "must be 0 or more");
            out.spots.push_back(s);
        }
    }
    if (doc.contains("walkRows")) {
        // A row is {"z": depth, "y": height (default 0), "x": [positions across]}: one z per row, so
        // the level splits the rows exactly as written.
        const Json& a = doc["walkRows"];
        if (!r.array(a, "walkRows"))
            return false;
        out.walkRows.clear();
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string p = Reader::at("walkRows", i);
            if (!r.object(a[i], p, {"x", "y", "z"}))
                return false;
            float y = 0, z = 0;
            // Unlike most members, z and x have no default and must be written in each row.
            if (!a[i].contains("z"))
                return r.fail(p + ".z", "missing");
            if (!r.number(a[i]["z"], p + ".z", z))
                return false;
            if (!r.member(a[i], "y", p, y, &Reader::number))
                return false;
            if (!a[i].contains("x"))
                return r.fail(p + ".x", "missing");
            const Json& xs = a[i]["x"];
            if (!r.array(xs, p + ".x"))
                return false;
            if (xs.empty())
                return r.fail(p + ".x", "a row needs at least one point");
            std::vector<Vec3> row;
            for (size_t k = 0; k < xs.size(); ++k) {
                float x = 0;
                if (!r.number(xs[k], Reader::at(p + ".x", k), x))
                    return false;
                // The order of x is kept. For example, {"z": 2, "x": [-1, 0, 1]} gives the row
                // (-1, 0, 2), (0, 0, 2), (1, 0, 2).
                row.emplace_back(x, y, z);
            }
            out.walkRows.push_back(std::move(row));
        }
    }
    if (!r.member(doc, "exitParent", "", out.exitParent, &Reader::vec3))
        return false;
    if (doc.contains("exitPoints")) {
        const Json& a = doc["exitPoints"];
        if (!r.array(a, "exitPoints"))
            return false;
        out.exitPoints.clear();
        for (size_t i = 0; i < a.size(); ++i) {
            Vec3 v;
            if (!r.vec3(a[i], Reader::at("exitPoints", i), v))
                return false;
            out.exitPoints.push_back(v);
        }
    }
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
    // Only the type is checked here; the text is stored as written, whether or not it names a
    // color.
    if (!r.member(doc, "floorColor", "", out.floorColor, &Reader::text))
        return false;
    if (doc.contains("decor")) {
        const Json& a = doc["decor"];
        if (!r.array(a, "decor"))
            return false;
        out.decor.clear();
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string p = Reader::at("decor", i);
            LevelLayout::Decor d;
            if (!r.object(a[i], p, {"name", "position", "size", "color"}))
                return false;
            if (!r.member(a[i], "name", p, d.name, &Reader::text))
                return false;
            if (!r.member(a[i], "position", p, d.position, &Reader::vec3))
                return false;
            if (!r.member(a[i], "size", p, d.size, &Reader::vec3))
                return false;
            if (!r.member(a[i], "color", p, d.color, &Reader::text))
                return false;
            out.decor.push_back(std::move(d));
        }
    }
    return true;
}

} // namespace

// On success `error` is not touched, so callers should go by the return value and not by whether
// `error` is empty.
bool readLevelLayout(std::string_view text, LevelLayout& out, std::string& error) {
    if (tooDeep(text)) {
        error = "layout: nested more than " + std::to_string(maxDepth) + " levels deep";
        return false;
    }
    // The last argument turns exceptions off, so malformed or empty text comes back as a discarded
    // value, tested below, instead of being thrown.
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "layout: not valid JSON";
        return false;
    }
    // Starting from the caller's values is what lets a file give only the members it wants to
    // change.
    LevelLayout read = out;
    Reader r;
    if (!readLayout(doc, read, r)) {
        error = r.error;
        return false;
    }
    out = std::move(read);
    return true;
}

bool builtInLevelLayout(int ground, LevelLayout& out, std::string& error) {
    // Empty text is the sign that this ground has no built-in layout.
    const std::string_view text = builtInLevelLayoutText(ground);
    if (text.empty()) {
        error = "no built-in layout for ground " + std::to_string(ground);
        return false;
    }
    // Starts from defaults, so nothing from the caller's previous layout survives in the result,
    // unlike with readLevelLayout.
    LevelLayout read;
    if (!readLevelLayout(text, read, error)) {
        // Puts the ground in front of the reader's own message, as in "built-in layout 3:
        // cameras[0].euler: expected an array of 3 numbers".
        error = "built-in layout " + std::to_string(ground) + ": " + error;
        return false;
    }
    out = std::move(read);
    return true;
}

} // namespace sk
