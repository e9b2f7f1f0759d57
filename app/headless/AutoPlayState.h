#pragma once
// What the autoplay bot reads of the game's state: the few members of the state line its choices use,
// filled from the game in process (GameProbe::fillState) or read straight from a line's text (the rest
// of the line is skipped over, not built into a tree).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class AutoPlayState {
  public:
    // A number member reads as nothing when it is missing or not a whole number (as "5.5" or null).
    struct Customer {
        std::optional<int64_t> id;
        std::optional<int> mode, kind, number, direction, type, money, spot;
        bool operator==(const Customer&) const = default;
    };
    // A stall or a spot.
    struct Element {
        std::optional<int> index, state, kind, price, number, type, direction;
        // False unless the member is there and true.
        bool full = false, ready = false;
        bool operator==(const Element&) const = default;
    };

    // The line read. A line that is not a JSON object (or that cannot be read to its end) reads as a
    // state with nothing in it, as does every member that is missing or of another kind.
    static AutoPlayState read(std::string_view line);
    // The same into this state, whose lists keep their capacity.
    void readFrom(std::string_view line);
    // Empty, as a line that cannot be read.
    void clear();

    // Any number, whole or not.
    std::optional<double> time, playTime;
    std::optional<int> levelNumber, definition, money, nextLevelValue, arrived, served;
    // Empty when missing or not a string.
    std::string phase;
    // "hud"."loading" is there and false.
    bool loadingHidden = false;
    // "finish"."active" is true.
    bool finishActive = false;
    // "ads"."showing", empty unless a string.
    std::string adShowing;
    // "rate"."open", "neverShown", "laterShown".
    bool rateOpen = false, rateNeverShown = false, rateLaterShown = false;
    // The lists, empty unless the member is an array (an entry that is not an object reads as empty).
    std::vector<Customer> customers;
    std::vector<Element> stalls, spots;

    bool operator==(const AutoPlayState&) const = default;

    // The list's entry whose "index" is `index`, or null.
    const Element* element(bool stall, int index) const;
};

} // namespace sk
