#pragma once
// The six built-in level definitions and which one a player's level number plays.

#include <string_view>

namespace sk {

// The built-in level definitions, numbered 1 to 6, repeating in a cycle of six.
class BuiltInLevels {
  public:
    static constexpr int count = 6;

    // Definition 1..6 as text; "" for any other number.
    static std::string_view definition(int number);
    // ((level - 1) mod 6) + 1: levels 1..6 play 1..6, level 7 plays 1 again. Levels below 1 play 1.
    static int definitionNumberForLevel(int levelNumber);
    static std::string_view definitionForLevel(int levelNumber);
};

} // namespace sk
