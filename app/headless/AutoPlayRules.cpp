/*
 * Picks the bot's next serve and next purchase from one state, changing nothing and keeping
 * nothing between calls. Both choices scan the state's lists once and hold the best candidate so
 * far, returning nothing when no entry qualifies. The caller's pass-over sets are the only memory
 * of earlier refusals. Members missing from the state fall back to values that make an entry
 * unusable or a requirement open.
 */
#include "app/headless/AutoPlayRules.h"

#include <climits>
#include <vector>

namespace sk {

namespace {

using Customer = AutoPlayState::Customer;
using Element = AutoPlayState::Element;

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

bool freeOpen(const Element& stall) {
    return stall.state.value_or(0) == open && !stall.full;
}

// Customers standing ready at a spot that shows them ready.
std::vector<const Customer*> readyCustomers(const AutoPlayState& state) {
    // The pointers lead into the state's own customer list, so they hold only while that state is
    // neither changed nor destroyed.
    std::vector<const Customer*> out;
    for (const Customer& c : state.customers) {
        if (c.mode.value_or(0) != waitingMode || !c.spot)
            continue;
        const Element* spot = state.element(false, *c.spot);
        if (spot && spot->ready)
            out.push_back(&c);
    }
    return out;
}

} // namespace

// A requirement missing from the customer counts as open, while a member missing from the stall
// fails any requirement set on it. A customer with number 3, direction 0 and type 10 thus fits
// every stall numbered 3.
bool AutoPlayRules::meets(const Customer& customer, const Element& stall) {
    const int number = customer.number.value_or(0);
    const int direction = customer.direction.value_or(blankDirection);
    const int type = customer.type.value_or(blankType);
    if (number > 0 && stall.number.value_or(0) != number)
        return false;
    if (direction != blankDirection && stall.direction.value_or(0) != direction)
        return false;
    if (type != blankType && stall.type.value_or(-1) != type)
        return false;
    return true;
}

std::optional<AutoPlayRules::Serve> AutoPlayRules::chooseServe(const AutoPlayState& state, Videos videos,
                                                               const std::set<int64_t>& passOver) {
    const std::vector<const Customer*> ready = readyCustomers(state);
    std::optional<Serve> best;
    int bestMoney = INT_MIN;
    for (const Customer* c : ready) {
        const int64_t id = c->id.value_or(0);
        const bool asksVideo = c->kind.value_or(0) == adsKind;
        if (passOver.count(id) || (asksVideo && videos == Videos::Never))
            continue;
        const int money = c->money.value_or(0);
        // On equal money the earlier customer stays. The bar rises only once a stall is found, so
        // a rich customer no stall suits does not shut out a poorer one.
        if (best && money <= bestMoney)
            continue;
        // Of the stalls it can use, the one the others can use least, so one choice blocks few others.
        int chosen = -1;
        int fewestOthers = INT_MAX;
        for (const Element& s : state.stalls) {
            if (!freeOpen(s) || !meets(*c, s))
                continue;
            // If this customer fits stalls 0 and 1 and one other ready customer fits only stall 1,
            // the counts are 0 and 1, and stall 0 is taken. Passed-over customers count among the
            // others too.
            int others = 0;
            for (const Customer* o : ready)
                others += o != c && meets(*o, s);
            if (others < fewestOthers) {
                fewestOthers = others;
                chosen = s.index.value_or(-1);
            }
        }
        if (chosen < 0)
            continue;
        // Reading the spot unchecked relies on readyCustomers having dropped customers without
        // one.
        best = Serve{*c->spot, chosen, id, asksVideo};
        bestMoney = money;
    }
    return best;
}

std::optional<AutoPlayRules::Purchase> AutoPlayRules::choosePurchase(const AutoPlayState& state,
                                                                     Videos videos,
                                                                     const std::set<std::string>& passOver) {
    const int money = state.money.value_or(0);
    std::optional<Purchase> best;
    for (const bool stall : {true, false}) {
        for (const Element& e : stall ? state.stalls : state.spots) {
            if (e.state.value_or(0) != onSale)
                continue;
            const int index = e.index.value_or(-1);
            if (passOver.count(target(stall, index)))
                continue;
            const int kind = e.kind.value_or(0);
            const int price = e.price.value_or(0);
            const bool takesVideo = kind == videoOnly || kind == moneyOrVideo;
            const bool takesMoney = kind == byMoney || kind == moneyOrVideo;
            Purchase p{stall, index, false, price};
            // Closing videos early buys nothing, so an offer that also takes money is paid for instead.
            const bool tryVideo =
                takesVideo && (videos == Videos::Watch || (videos == Videos::Skip && !takesMoney));
            if (tryVideo) {
                p.video = true;
                // Price 0 ranks a video ahead of any offer with a positive price: against a stall
                // at 80 and a spot at 60, the video wins.
                p.price = 0;
            } else if (!takesMoney || price > money) {
                continue;
            }
            // A tie keeps the earlier find, and stalls are scanned before spots.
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
