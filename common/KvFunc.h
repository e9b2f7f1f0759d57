#pragma once
// The game's shared stateless helpers: splitting, reading numbers and colours from text, the user id,
// the compact money text, values drawn from text, and destroying scene nodes.

#include "common/EnumPlatform.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class SceneNode;
class World;

// The common operations. Reading operations give std::nullopt for text that is not a number, so the
// caller can stop what it was doing instead of carrying on with a made-up value.
class KvFunc {
  public:
    // Splits at every `delimiter` after dropping one delimiter that ends the text; empty pieces are
    // kept and "" gives no pieces. An empty delimiter gives the whole text as one piece.
    static std::vector<std::string> stringToArray(std::string_view str, std::string_view delimiter);
    // One string per character (UTF-8 code point, so a multi-byte character stays whole).
    static std::vector<std::string> stringToArray(std::string_view str);

    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA", or six hex digits without "#"; anything else gives
    // (0,0,0,0).
    static Rgba stringToColor(std::string_view str);

    // Seconds since 1970 (UTC) followed by six random digits from 100000..899999.
    // The draw comes from the world's random source, the seconds from the device clock.
    static std::string newUserLocalID(Random& random);
    static std::string newUserLocalID(Random& random, int64_t unixSeconds);

    // The running platform, fixed when the program is compiled.
    static EnumPlatform currentPlatform();
    static std::string_view platformName(EnumPlatform platform);
    static std::string platform_String();

    // Deferred destruction through the node's world; a null node is ignored.
    static void kvDestroyObject(SceneNode* node);
    // Shows or hides a node that may be missing (a template without that piece).
    static void setActive(const Ref<SceneNode>& node, bool active);
    static void setActive(SceneNode* node, bool active);
    static void kvDestroyAllChiledObjects(SceneNode* node);
    // As kvDestroyAllChiledObjects, but the direct child `sample` stays.
    // Nothing in the game calls it.
    static void kvDestroyAllChiledObjects_andNotDestroySample(SceneNode* node, const SceneNode* sample);

    // An optionally signed decimal integer that fits 32 bits; nothing else (no spaces).
    static std::optional<int32_t> stringToInt(std::string_view str);
    // A finite decimal number ("1.5", "-2", "3e2"); no spaces, no "inf" or "nan".
    static std::optional<float> stringToFloat(std::string_view str);
    // Nothing in the game calls it.
    static std::string intToString(int value);
    // "" for 0, otherwise the value in decimal.
    // Nothing in the game calls it.
    static std::string printUI_int(int value);
    // Nothing when any piece is not a number.
    static std::optional<std::vector<int32_t>> stringToIntArray(std::string_view str,
                                                                std::string_view delimiter);
    static std::optional<std::vector<float>> stringToFloatArray(std::string_view str,
                                                                std::string_view delimiter);

    // Hue, saturation and value in 0..1 (hue wraps; value is not clamped), alpha 1.
    // Nothing in the game calls it.
    static Rgba HSVtoRGB_Color(float H, float S, float V);
    // Nothing in the game calls it.
    static Vec3 vectorIntToFloat(int x, int y, int z);
    // value1 * 100 / value2 in float arithmetic, truncated toward zero. A zero divisor gives 0 and a
    // result beyond 32 bits is clamped, rather than an undefined conversion.
    // Nothing in the game calls it.
    static int32_t percent(float value1, float value2);

    // True when the world's device facts report any network reachability (the program's wiring, or a
    // test, gives the world its device); with none the device counts as reachable, and the senders see
    // real failures.
    static bool isInternet(const World& world);

    // "a_b": a draw from a..b-1; "a,b,c": one of the listed values; "": a draw from minimum..maximum-1
    // unless a bound is -1 (then 0); otherwise the text as a number. Nothing for a piece that is not one.
    static std::optional<int32_t> kvLevelValue(std::string_view valueStr, int minimum, int maximum,
                                               Random& random);
    // The float form: "a-b" is a range with both ends reachable; the sentinel is -1.0.
    static std::optional<float> kvLevelValueFloat(std::string_view valueStr, float minimum, float maximum,
                                                  Random& random);

    // Compact money text: 999, 1K, 1.50K, 12.3K, 123K, 1.23M, 5T.
    // Nothing in the game calls it.
    static std::string moneyToDecimal(double money);
    // The value with all but its first two characters turned into zeros (12345 -> 12000, -123 -> -100).
    // Nothing in the game calls it.
    static int32_t valueRaound(int value, int round);
};

} // namespace sk
