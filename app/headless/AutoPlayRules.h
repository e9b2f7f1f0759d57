#pragma once
// The autoplay bot's choices, made from the play driver's state line alone: which waiting customer goes
// to which stall, and which offer to buy and how.

#include "app/headless/AutoPlayState.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace sk {

class AutoPlayRules {
  public:
    // How the bot treats rewarded videos: watches them to the end, closes them early, or never starts one.
    enum class Videos { Watch, Skip, Never };

    // A waiting customer sent to a stall. `video`: the customer asks for a video before it can be sent.
    struct Serve {
        int spot = -1;
        int stall = -1;
        int64_t customer = 0;
        bool video = false;
    };

    // An offer bought: a stall or a spot, by its price or by a video.
    struct Purchase {
        bool stall = true;
        int index = -1;
        bool video = false;
        int price = 0;
    };

    // Whether the stall's number, side and type meet what the customer asks for (its "number",
    // "direction" and "type" in the state line). Open, free or full is not looked at.
    static bool meets(const AutoPlayState::Customer& customer, const AutoPlayState::Element& stall);

    // The best paying customer standing ready at a spot that a free open stall meets, and of those
    // stalls the one that fewest other ready customers could use. Customers in `passOver` are left
    // waiting (a video they asked for was refused).
    static std::optional<Serve> chooseServe(const AutoPlayState& state, Videos videos,
                                            const std::set<int64_t>& passOver);

    // The cheapest offer on sale that the bot takes: by video when the offer takes one and videos are
    // watched, else by its price when the money suffices; with videos closed early, a video-only offer
    // has its video started (and closed, which buys nothing). Offers
    // named in `passOver` ("stall 3", "spot 1") are left alone for now.
    static std::optional<Purchase> choosePurchase(const AutoPlayState& state, Videos videos,
                                                  const std::set<std::string>& passOver);

    // "stall 3" or "spot 1": how the driver's tap commands name an element.
    static std::string target(bool stall, int index);

    // The requirement kind the game gives customers who pay only after a rewarded video.
    static constexpr int adsKind = 7;
};

} // namespace sk
