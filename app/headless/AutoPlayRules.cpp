#include "app/headless/AutoPlayRules.h"

#include <climits>
#include <vector>

namespace sk {

namespace {

using Json = AutoPlayRules::Json;

// The state line's enumeration numbers: a requirement left open reads Blank.
constexpr int blankDirection = 0;
constexpr int blankType = 10;
// Element states: closed, on sale, open. Offer kinds: money, video only, money or video.
constexpr int onSale = 1;
constexpr int open = 2;
constexpr int byMoney = 1;
constexpr int videoOnly = 2;
constexpr int moneyOrVideo = 3;
// The customer stands at its spot and waits to be sent.
constexpr int waitingMode = 2;

// A list member of the state line, or an empty list: never a copy, so pointers into it stay valid.
const Json& listOf(const Json& state, const char* key) {
    static const Json empty = Json::array();
    const auto it = state.find(key);
    return it != state.end() && it->is_array() ? *it : empty;
}

int intOf(const Json& j, const char* key, int fallback = 0) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

bool boolOf(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// The element of `list` whose "index" is `index`, or null (the list skips entries that are gone).
const Json* byIndex(const Json& list, int index) {
    if (!list.is_array())
        return nullptr;
    for (const Json& e : list)
        if (intOf(e, "index", -1) == index)
            return &e;
    return nullptr;
}

bool freeOpen(const Json& stall) {
    return intOf(stall, "state") == open && !boolOf(stall, "full");
}

// Customers standing ready at a spot that shows them ready.
std::vector<const Json*> readyCustomers(const Json& state) {
    std::vector<const Json*> out;
    const Json& customers = listOf(state, "customers");
    for (const Json& c : customers) {
        if (intOf(c, "mode") != waitingMode || !c.contains("spot") || !c["spot"].is_number_integer())
            continue;
        const Json* spot = byIndex(listOf(state, "spots"), c["spot"].get<int>());
        if (spot && boolOf(*spot, "ready"))
            out.push_back(&c);
    }
    return out;
}

} // namespace

bool AutoPlayRules::meets(const Json& customer, const Json& stall) {
    const int number = intOf(customer, "number");
    const int direction = intOf(customer, "direction", blankDirection);
    const int type = intOf(customer, "type", blankType);
    if (number > 0 && intOf(stall, "number") != number)
        return false;
    if (direction != blankDirection && intOf(stall, "direction") != direction)
        return false;
    if (type != blankType && intOf(stall, "type", -1) != type)
        return false;
    return true;
}

std::optional<AutoPlayRules::Serve> AutoPlayRules::chooseServe(const Json& state, Videos videos,
                                                               const std::set<int64_t>& passOver) {
    const std::vector<const Json*> ready = readyCustomers(state);
    const Json& stalls = listOf(state, "stalls");
    std::optional<Serve> best;
    int bestMoney = INT_MIN;
    for (const Json* c : ready) {
        const auto idAt = c->find("id");
        const int64_t id = idAt != c->end() && idAt->is_number_integer() ? idAt->get<int64_t>() : 0;
        const bool asksVideo = intOf(*c, "kind") == adsKind;
        if (passOver.count(id) || (asksVideo && videos == Videos::Never))
            continue;
        const int money = intOf(*c, "money");
        if (best && money <= bestMoney)
            continue;
        // Of the stalls it can use, the one the others can use least, so one choice blocks few others.
        int chosen = -1;
        int fewestOthers = INT_MAX;
        for (const Json& s : stalls) {
            if (!freeOpen(s) || !meets(*c, s))
                continue;
            int others = 0;
            for (const Json* o : ready)
                others += o != c && meets(*o, s);
            if (others < fewestOthers) {
                fewestOthers = others;
                chosen = intOf(s, "index", -1);
            }
        }
        if (chosen < 0)
            continue;
        best = Serve{c->at("spot").get<int>(), chosen, id, asksVideo};
        bestMoney = money;
    }
    return best;
}

std::optional<AutoPlayRules::Purchase> AutoPlayRules::choosePurchase(const Json& state, Videos videos,
                                                                     const std::set<std::string>& passOver) {
    const int money = intOf(state, "money");
    std::optional<Purchase> best;
    for (const bool stall : {true, false}) {
        const char* list = stall ? "stalls" : "spots";
        for (const Json& e : listOf(state, list)) {
            if (intOf(e, "state") != onSale)
                continue;
            const int index = intOf(e, "index", -1);
            if (passOver.count(target(stall, index)))
                continue;
            const int kind = intOf(e, "kind");
            const int price = intOf(e, "price");
            const bool takesVideo = kind == videoOnly || kind == moneyOrVideo;
            const bool takesMoney = kind == byMoney || kind == moneyOrVideo;
            Purchase p{stall, index, false, price};
            // Closing videos early buys nothing, so an offer that also takes money is paid for instead.
            const bool tryVideo =
                takesVideo && (videos == Videos::Watch || (videos == Videos::Skip && !takesMoney));
            if (tryVideo) {
                p.video = true;
                p.price = 0;
            } else if (!takesMoney || price > money) {
                continue;
            }
            if (!best || p.price < best->price)
                best = p;
        }
    }
    return best;
}

std::string AutoPlayRules::target(bool stall, int index) {
    return (stall ? "stall " : "spot ") + std::to_string(index);
}

} // namespace sk
