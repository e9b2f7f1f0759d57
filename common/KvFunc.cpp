/*
 * Turns text into pieces, numbers, colours and randomly drawn values, and formats numbers and ids
 * back into text, keeping no state of its own between calls. The parsing is layered: the delimiter
 * splitter feeds the array readers, these hand each piece to the strict number readers, and the
 * level-value functions sit on top and add the random draw. One unreadable piece in a list turns
 * the whole result into std::nullopt, so callers up the chain have to test before use. Randomness
 * comes from the Random passed in, and the scene helpers go through the node or its world and do
 * nothing on null.
 */
#include "common/KvFunc.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/services/DeviceFacts.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace sk {

namespace {

// Value 0..15 of a hex digit in either case, or -1 for another character; stringToColor relies on
// the -1 to reject text before it does arithmetic on digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes of the UTF-8 character that starts at `text[i]`; a stray or cut-off byte counts as one.
size_t utf8Length(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t want = 1;
    // Leads 0x80..0xC1 and 0xF5..0xFF cannot start a valid character, so they keep a length of 1.
    if (lead >= 0xF0 && lead <= 0xF4)
        want = 4;
    else if (lead >= 0xE0)
        want = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC2)
        want = 2;
    size_t n = 1;
    while (n < want && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
        ++n;
    // All or nothing: a three-byte lead followed by one continuation byte gives 1, so the caller
    // emits those bytes one at a time and always moves forward.
    return n == want ? n : 1;
}

// `v` (finite, any sign) with `decimals` places, rounded half away from zero on its 15 significant
// digits, so that 1.005 gives "1.01" as a person expects, not the binary neighbour's "1.00".
std::string formatRounded(double v, int decimals) {
    const bool negative = v < 0;
    char buf[64];
    // Scientific form gives one digit, a point, 14 digits and an exponent, so the decimal digits
    // can be rounded as text. 1.005 becomes "1.00500000000000e+00", which yields the digits
    // "100500000000000" and exponent 0.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);

    std::string whole;
    std::string fraction;
    // The exponent places the decimal point: with exponent 1, the digits "12345..." split into
    // "12" and "345...". A negative exponent puts zeros in front instead, so 0.05 (exponent -2)
    // gets the fraction "05...".
    if (exponent >= 0) {
        const size_t wholeLen = size_t(exponent) + 1;
        if (wholeLen >= digits.size()) {
            whole = digits + std::string(wholeLen - digits.size(), '0');
        } else {
            whole = digits.substr(0, wholeLen);
            fraction = digits.substr(wholeLen);
        }
    } else {
        whole = "0";
        fraction = std::string(size_t(-exponent - 1), '0') + digits;
    }
    // One digit beyond the kept places must exist, because it decides the rounding below.
    if (fraction.size() < size_t(decimals) + 1)
        fraction.resize(size_t(decimals) + 1, '0');

    // The kept digits are joined without a point so that a carry can run from the fraction into
    // the whole part. For 1.005 with two places, "100" is followed by a '5' and becomes "101",
    // which is then split into "1.01".
    std::string kept = whole + fraction.substr(0, size_t(decimals));
    if (fraction[size_t(decimals)] >= '5') {
        size_t i = kept.size();
        while (i > 0) {
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
            // The carry ran past the first digit, as when 9.995 turns "999" into "000"; the new
            // leading 1 makes it "1000", that is "10.00".
            if (i == 0)
                kept.insert(kept.begin(), '1');
        }
    }
    // Splitting from the right keeps the number of decimals fixed even when the carry added a
    // digit.
    std::string intPart = kept.substr(0, kept.size() - size_t(decimals));
    const size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
    std::string out = intPart;
    if (decimals > 0)
        out.append(".").append(kept, kept.size() - size_t(decimals), std::string::npos);
    // A negative value that rounded to zero loses its sign, so "-0.00" is not produced.
    if (negative && out.find_first_not_of("0.") != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

} // namespace

std::vector<std::string> KvFunc::stringToArray(std::string_view str, std::string_view delimiter) {
    std::vector<std::string> out;
    if (str.empty())
        return out;
    if (delimiter.empty()) {
        out.emplace_back(str);
        return out;
    }
    // Just one closing delimiter is dropped: "a,b," gives "a" and "b", "a,," gives "a" and an
    // empty piece, and "," alone gives one empty piece.
    if (str.ends_with(delimiter))
        str.remove_suffix(delimiter.size());
    size_t start = 0;
    while (true) {
        const size_t at = str.find(delimiter, start);
        if (at == std::string_view::npos) {
            out.emplace_back(str.substr(start));
            return out;
        }
        out.emplace_back(str.substr(start, at - start));
        start = at + delimiter.size();
    }
}

std::vector<std::string> KvFunc::stringToArray(std::string_view str) {
    std::vector<std::string> out;
    for (size_t i = 0; i < str.size();) {
        const size_t n = utf8Length(str, i);
        out.emplace_back(str.substr(i, n));
        i += n;
    }
    return out;
}

Rgba KvFunc::stringToColor(std::string_view str) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "#" + std::string.
    std::string text = str.size() == 6 ? std::string("#").append(str) : std::string(str);
    if (text.empty() || text[0] != '#')
        return Rgba(0);
    // This view points into `text`, so `text` has to stay alive and unchanged until the colour is
    // built.
    const std::string_view hex = std::string_view(text).substr(1);
    // Checking all digits first means `pair` and `single` never see a -1.
    for (char c : hex)
        if (hexDigit(c) < 0)
            return Rgba(0);
    auto pair = [&](size_t i) { return float(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])) / 255.0f; };
    switch (hex.size()) {
    case 3:
    case 4: {
        // Multiplying by 17 doubles the digit: 8 becomes 136, the same as 0x88, and F becomes 255,
        // so "#F80" equals "#FF8800".
        auto single = [&](size_t i) { return float(hexDigit(hex[i]) * 17) / 255.0f; };
        return Rgba(single(0), single(1), single(2), hex.size() == 4 ? single(3) : 1.0f);
    }
    case 6:
        return Rgba(pair(0), pair(2), pair(4), 1.0f);
    case 8:
        return Rgba(pair(0), pair(2), pair(4), pair(6));
    default:
        return Rgba(0);
    }
}

std::string KvFunc::newUserLocalID(Random& random) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return newUserLocalID(random, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::string KvFunc::newUserLocalID(Random& random, int64_t unixSeconds) {
    // Kept to 32 bits without a sign, so a clock before 1970 or past 2038 never puts "-" in an id.
    const uint32_t seconds =
        unixSeconds < 0 ? 0u : static_cast<uint32_t>(uint64_t(unixSeconds) & 0xFFFFFFFFu);
    // The draw has six digits whatever it is, so the last six characters of an id are the random
    // part and the rest is the seconds.
    const int draw = random.range(100000, 900000);
    return std::to_string(seconds) + std::to_string(draw);
}

EnumPlatform KvFunc::currentPlatform() {
#if defined(__EMSCRIPTEN__)
    return EnumPlatform::Web;
#elif defined(__ANDROID__)
    return EnumPlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return EnumPlatform::IOS;
#else
    // The fallback: a build that matches none of the tests above, whatever its system, reports
    // LinuxDesktop.
    return EnumPlatform::LinuxDesktop;
#endif
}

std::string_view KvFunc::platformName(EnumPlatform platform) {
    switch (platform) {
    case EnumPlatform::LinuxDesktop:
        return "LinuxDesktop";
    case EnumPlatform::Web:
        return "Web";
    case EnumPlatform::Android:
        return "Android";
    case EnumPlatform::IOS:
        return "IOS";
    }
    // Reached for a value outside the listed enumerators, for example one cast from an integer.
    return "Unknown";
}

std::string KvFunc::platform_String() {
    return std::string(platformName(currentPlatform()));
}

void KvFunc::setActive(const Ref<SceneNode>& node, bool active) {
    setActive(node.get(), active);
}

void KvFunc::setActive(SceneNode* node, bool active) {
    if (node)
        node->setActive(active);
}

void KvFunc::kvDestroyObject(SceneNode* node) {
    if (node)
        node->world().destroy(*node);
}

void KvFunc::kvDestroyAllChiledObjects(SceneNode* node) {
    if (node)
        node->world().destroyChildren(*node);
}

// `sample` is compared by address, so a null or unrelated `sample` protects nothing and all direct
// children go.
void KvFunc::kvDestroyAllChiledObjects_andNotDestroySample(SceneNode* node, const SceneNode* sample) {
    if (!node)
        return;
    // Destruction is deferred, so the child list does not change while we walk it.
    for (const auto& child : node->children())
        if (child.get() != sample)
            node->world().destroy(*child);
}

std::optional<int32_t> KvFunc::stringToInt(std::string_view str) {
    // std::from_chars does not accept a leading '+', so it is removed here, but only before a
    // digit; "+-5" therefore still fails.
    if (str.size() >= 2 && str[0] == '+' && isDigit(str[1]))
        str.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(str.data(), str.data() + str.size(), value);
    // Requiring the end to be reached rejects "12x", and a value outside 32 bits such as
    // "3000000000" comes back with an error code.
    if (ec != std::errc() || end != str.data() + str.size() || str.empty())
        return std::nullopt;
    return value;
}

std::optional<float> KvFunc::stringToFloat(std::string_view str) {
    // Checked by hand first: the C reader would also take leading spaces, hex, "inf" and "nan".
    size_t i = 0;
    if (i < str.size() && (str[i] == '+' || str[i] == '-'))
        ++i;
    size_t mantissaDigits = 0;
    while (i < str.size() && isDigit(str[i]))
        ++i, ++mantissaDigits;
    if (i < str.size() && str[i] == '.') {
        ++i;
        while (i < str.size() && isDigit(str[i]))
            ++i, ++mantissaDigits;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, while "." and
    // "-" do not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < str.size() && (str[i] == 'e' || str[i] == 'E')) {
        ++i;
        if (i < str.size() && (str[i] == '+' || str[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < str.size() && isDigit(str[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != str.size())
        return std::nullopt;
    // std::strtof needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string text(str);
    const float value = std::strtof(text.c_str(), nullptr);
    // Well-formed text can still be too large for a float: "1e39" reads as infinity and is
    // refused.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string KvFunc::intToString(int value) {
    return std::to_string(value);
}

std::string KvFunc::printUI_int(int value) {
    return value == 0 ? std::string() : std::to_string(value);
}

std::optional<std::vector<int32_t>> KvFunc::stringToIntArray(std::string_view str,
                                                             std::string_view delimiter) {
    std::vector<int32_t> out;
    // Empty text has no pieces, so the result is an empty list and not std::nullopt; kvLevelValue
    // depends on this to reach its case for "". The float version behaves alike.
    for (const auto& piece : stringToArray(str, delimiter)) {
        const auto v = stringToInt(piece);
        if (!v)
            return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

std::optional<std::vector<float>> KvFunc::stringToFloatArray(std::string_view str,
                                                             std::string_view delimiter) {
    std::vector<float> out;
    for (const auto& piece : stringToArray(str, delimiter)) {
        const auto v = stringToFloat(piece);
        if (!v)
            return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

Rgba KvFunc::HSVtoRGB_Color(float H, float S, float V) {
    // Without saturation the colour is a grey and the hue does not matter.
    if (S == 0.0f)
        return Rgba(V, V, V, 1.0f);
    // A hue that is not a number would reach the integer conversion below, which is undefined for it.
    float h = std::isfinite(H) ? std::fmod(H, 1.0f) : 0.0f;
    // std::fmod keeps the sign of its input, so a hue of -0.25 arrives as -0.25 and is moved to
    // 0.75.
    if (h < 0)
        h += 1.0f;
    h *= 6.0f;
    // The cap at 5 is needed because a tiny negative hue plus 1 can round to exactly 1.0, which
    // would give sector 6. As an ordinary case, H=0.25, S=1, V=1 gives h=1.5, sector 1, f=0.5, and
    // so (0.5, 1, 0).
    const int sector = std::min(5, static_cast<int>(std::floor(h)));
    const float f = h - float(sector);
    const float p = V * (1.0f - S);
    const float q = V * (1.0f - S * f);
    const float t = V * (1.0f - S * (1.0f - f));
    switch (sector) {
    case 0:
        return Rgba(V, t, p, 1.0f);
    case 1:
        return Rgba(q, V, p, 1.0f);
    case 2:
        return Rgba(p, V, t, 1.0f);
    case 3:
        return Rgba(p, q, V, 1.0f);
    case 4:
        return Rgba(t, p, V, 1.0f);
    default:
        return Rgba(V, p, q, 1.0f);
    }
}

Vec3 KvFunc::vectorIntToFloat(int x, int y, int z) {
    return Vec3(float(x), float(y), float(z));
}

int32_t KvFunc::percent(float value1, float value2) {
    if (value2 == 0.0f)
        return 0;
    const float r = value1 * 100.0f / value2;
    if (std::isnan(r))
        return 0;
    // The limit is 2^31, which a float holds exactly, whereas INT32_MAX has no exact float;
    // comparing with >= keeps the cast below in range.
    if (r >= 2147483648.0f)
        return INT32_MAX;
    if (r <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

bool KvFunc::isInternet(const World& world) {
    const DeviceFacts* device = world.deviceFacts();
    return device ? device->isOnline() : true;
}

// Tries the forms in a fixed order: range, list, empty text, single number. "3_7" draws from 3..6,
// "3,5,9" picks one entry, and "7" makes a list of one and falls through to the last line.
std::optional<int32_t> KvFunc::kvLevelValue(std::string_view valueStr, int minimum, int maximum,
                                            Random& random) {
    // The range form wins: a text with an underscore is a range even when it also has commas.
    const auto range = stringToArray(valueStr, "_");
    // Pieces after the second are ignored, so "1_5_9" draws as "1_5" does.
    if (range.size() >= 2) {
        const auto a = stringToInt(range[0]);
        const auto b = stringToInt(range[1]);
        if (!a || !b)
            return std::nullopt;
        return random.range(*a, *b);
    }
    const auto list = stringToIntArray(valueStr, ",");
    if (!list)
        return std::nullopt;
    if (list->size() >= 2)
        return (*list)[random.index(list->size())];
    if (valueStr.empty())
        return minimum != -1 && maximum != -1 ? random.range(minimum, maximum) : 0;
    return stringToInt(valueStr);
}

// Follows the same order of forms as kvLevelValue, but "-" separates the ends of a range:
// "0.5-1.5" draws between 0.5 and 1.5.
std::optional<float> KvFunc::kvLevelValueFloat(std::string_view valueStr, float minimum, float maximum,
                                               Random& random) {
    const auto range = stringToArray(valueStr, "-");
    if (range.size() >= 2) {
        const auto a = stringToFloat(range[0]);
        const auto b = stringToFloat(range[1]);
        if (!a || !b)
            return std::nullopt;
        return random.range(*a, *b);
    }
    const auto list = stringToFloatArray(valueStr, ",");
    if (!list)
        return std::nullopt;
    if (list->size() >= 2)
        return (*list)[random.index(list->size())];
    if (valueStr.empty())
        return minimum != -1.0f && maximum != -1.0f ? random.range(minimum, maximum) : 0.0f;
    return stringToFloat(valueStr);
}

std::string KvFunc::moneyToDecimal(double money) {
    if (!std::isfinite(money))
        return "0";
    double v = money;
    const char* suffix = "";
    // Divides by 1000 up to three times and remembers the last suffix used: 1234567 becomes
    // 1234.567 with K, then 1.234567 with M, and stops there. From 1e9 on the suffix is T, and the
    // number in front of it keeps growing.
    for (const char* s : {"K", "M", "T"}) {
        if (v >= 1000) {
            v /= 1000;
            suffix = s;
        }
    }
    // Negative amounts end up here whatever their size, since they never pass the >= 1000 test.
    if (*suffix == '\0') {
        // Below 1000: the whole part, truncated; clamped so that a huge negative stays defined.
        const double t = std::trunc(v);
        const int32_t n = t <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(t);
        return std::to_string(n);
    }
    // Only one and two digits matter below; anything past 32 bits is "many".
    const size_t digits = v >= 1e9 ? 10 : std::to_string(static_cast<int32_t>(v)).size();
    const bool whole = v == std::trunc(v);
    std::string text;
    // Keeps about three significant digits: 12.345 gives "12.3" and 1.234567 gives "1.23", while
    // whole values and those with three or more digits get no decimals.
    if (digits == 2 && !whole)
        text = formatRounded(v, 1);
    else if (digits == 1 && !whole)
        text = formatRounded(v, 2);
    else
        text = formatRounded(v, 0);
    return text + suffix;
}

int32_t KvFunc::valueRaound(int value, int) {
    const std::string t = std::to_string(value);
    // The sign counts as a character, so -5 and 42 are both returned unchanged.
    if (t.size() <= 2)
        return value;
    const std::string rounded = t.substr(0, 2) + std::string(t.size() - 2, '0');
    return stringToInt(rounded).value_or(value);
}

} // namespace sk
