// The bot's choices from state lines: the requirement check, who is sent where, and what is bought how.

#include "app/headless/AutoPlayRules.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sk {
namespace {

using Json = nlohmann::ordered_json;
using Videos = AutoPlayRules::Videos;

// The bot reads the state line's text, as the driver prints it.
AutoPlayState read(const Json& state) {
    // Every state built here goes out as text and back in through the parser, so the tests
    // exercise the same path as a printed state line.
    return AutoPlayState::read(state.dump());
}

// Enumeration numbers as the state line prints them.
constexpr int blankDirection = 0, left = 1, right = 2, up = 3;
// Blank is 10 and not 0, because 0 is a real type that a customer can ask for.
constexpr int blankType = 10;

// The defaults describe a stall that can be used at once: state 2 is open, 1 is on sale and 0 is
// closed. Kind and price matter only for one on sale.
Json stall(int index, int number, int type, int direction, int state = 2, bool full = false) {
    return Json{{"index", index}, {"state", state},         {"kind", 1},   {"price", 0}, {"number", number},
                {"type", type},   {"direction", direction}, {"full", full}};
}

// With the defaults left alone the customer asks for nothing and fits any stall. Mode is 2 for
// each customer built here, so whether one can be sent is decided by the ready flag of its spot.
Json customer(int64_t id, int spot, int kind, int money, int number = 0, int type = blankType,
              int direction = blankDirection) {
    return Json{
        {"id", id},     {"mode", 2},      {"kind", kind}, {"number", number}, {"direction", direction},
        {"type", type}, {"money", money}, {"spot", spot}, {"stall", nullptr}};
}

// Full follows ready, so passing false describes a spot whose customer has not arrived yet. State
// 1 turns the spot into an offer instead.
Json spot(int index, bool ready = true, int state = 2) {
    return Json{{"index", index}, {"state", state}, {"kind", 1},
                {"price", 0},     {"full", ready},  {"ready", ready}};
}

// Each part of a requirement that is not blank has to match the stall, and one mismatch is enough
// to refuse it. Blank parts are ignored.
TEST(AutoPlayRules, RequirementIsMetByNumberSideAndTypeAsTheGameChecksIt) {
    struct Case {
        const char* what;
        int number, type, direction; // the customer's requirement
        bool met;
    };
    // The stall: number 3, type 2, facing right.
    const Json s = stall(0, 3, 2, right);
    // For example, number 3 with side left (1) meets the number of the stall but not its side,
    // right (2), so the answer is false.
    const Case cases[] = {
        {"no requirement", 0, blankType, blankDirection, true},
        {"its number", 3, blankType, blankDirection, true},
        {"another number", 4, blankType, blankDirection, false},
        {"its side", 0, blankType, right, true},
        {"the other side", 0, blankType, left, false},
        {"a heading no requirement uses still has to match", 0, blankType, up, false},
        {"its type", 0, 2, blankDirection, true},
        {"type 0 is a real type, not 'any'", 0, 0, blankDirection, false},
        {"number and side both met", 3, blankType, right, true},
        {"number met, side not", 3, blankType, left, false},
        {"a negative number asks for nothing", -1, blankType, blankDirection, true},
    };
    for (const Case& c : cases) {
        // Kind and money stay the same in all cases, so only the requirement can change the
        // result.
        const AutoPlayState state =
            read(Json{{"customers", Json::array({customer(1, 0, 2, 50, c.number, c.type, c.direction)})},
                      {"stalls", Json::array({s})}});
        // Checked before indexing: if the reader dropped an entry, the test ends here instead of
        // reading past an empty vector.
        ASSERT_EQ(state.customers.size(), 1u);
        ASSERT_EQ(state.stalls.size(), 1u);
        EXPECT_EQ(AutoPlayRules::meets(state.customers[0], state.stalls[0]), c.met) << c.what;
    }
}

// Each better payer fails on a different condition: 99 is not ready, 80 needs the full stall, and
// 70 needs one that is not open. That leaves the customer paying 55.
TEST(AutoPlayRules, TheBestPayingReadyCustomerGoesToAFreeOpenStallThatMeetsIt) {
    Json state;
    state["spots"] = Json::array({spot(0), spot(1), spot(2, /*ready=*/false)});
    state["stalls"] = Json::array({
        stall(0, 1, 0, left, /*state=*/2, /*full=*/true), // taken
        stall(1, 2, 0, left, /*state=*/1),                // on sale, not open
        stall(2, 3, 0, right),
        stall(3, 4, 0, left),
    });
    state["customers"] = Json::array({
        customer(10, 0, 1, 55),               // anyone
        customer(11, 1, 2, 80, /*number=*/1), // only the taken stall
        customer(12, 2, 1, 99),               // still walking to its spot
        customer(13, 1, 2, 70, /*number=*/2), // only the one on sale
    });
    auto chosen = AutoPlayRules::chooseServe(read(state), Videos::Watch, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->customer, 10) << "the better payers cannot be placed, the spot 2 one is not ready";
    EXPECT_EQ(chosen->spot, 0);
    // Either stall is right. Customers 11 and 13 can use neither and customer 12 could use both,
    // so nothing favours one over the other.
    EXPECT_TRUE(chosen->stall == 2 || chosen->stall == 3);
    EXPECT_FALSE(chosen->video);

    // Passed over (refused a moment ago): nobody else can go.
    EXPECT_FALSE(AutoPlayRules::chooseServe(read(state), Videos::Watch, {10}));
}

// Customer 2 could use stall 0 but not stall 1, so stall 1 costs the others nothing. Stall 0 is
// listed first on purpose: taking the first stall that fits would fail here.
TEST(AutoPlayRules, TheStallChosenIsTheOneTheOtherWaitingCustomersCanUseLeast) {
    Json state;
    state["spots"] = Json::array({spot(0), spot(1)});
    state["stalls"] = Json::array({stall(0, 1, 0, left), stall(1, 2, 0, right)});
    state["customers"] = Json::array({
        customer(1, 0, 1, 90),                     // anyone, pays best
        customer(2, 1, 4, 70, 0, blankType, left), // only the left stall
    });
    auto chosen = AutoPlayRules::chooseServe(read(state), Videos::Watch, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->customer, 1);
    EXPECT_EQ(chosen->stall, 1) << "the left stall is kept for the one who needs it";
}

// With a single stall only one of the two can go. Watch and Skip both take the 550 customer and
// report a video, while Never has to fall back to the one paying 50.
TEST(AutoPlayRules, ACustomerWhoPaysAfterAVideoIsSentOnlyWhenVideosAreUsed) {
    Json state;
    state["spots"] = Json::array({spot(0), spot(1)});
    state["stalls"] = Json::array({stall(0, 1, 0, left)});
    state["customers"] = Json::array({customer(1, 0, AutoPlayRules::adsKind, 550), customer(2, 1, 1, 50)});
    struct Case {
        Videos videos;
        int64_t customer;
        bool video;
    };
    for (const Case& c :
         {Case{Videos::Watch, 1, true}, Case{Videos::Skip, 1, true}, Case{Videos::Never, 2, false}}) {
        auto chosen = AutoPlayRules::chooseServe(read(state), c.videos, {});
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->customer, c.customer);
        EXPECT_EQ(chosen->video, c.video);
    }
}

TEST(AutoPlayRules, OffersAreBoughtCheapestFirstByVideoOrByMoneyAsTheModeSays) {
    // Offer kinds: 1 money, 2 video only, 3 money or video.
    const auto offer = [](int index, int kind, int price) {
        // An offer is a stall in state 1 whose default kind and price are then overwritten.
        Json e = stall(index, 1, 0, left, /*state=*/1);
        e["kind"] = kind;
        e["price"] = price;
        return e;
    };
    struct Case {
        const char* what;
        Json offers;
        int money;
        Videos videos;
        int index; // -1: nothing bought
        bool video;
    };
    // A price equal to the money is affordable: 300 of 300 is bought, 301 is not. A video counts
    // as costing nothing, so the offer priced 900 goes before the one at 100. In Skip mode a video
    // is started only where money is no alternative: kind 3 is paid for, kind 2 is not.
    const Case cases[] = {
        {"money only, affordable", Json::array({offer(0, 1, 300)}), 300, Videos::Watch, 0, false},
        {"money only, too dear", Json::array({offer(0, 1, 301)}), 300, Videos::Watch, -1, false},
        {"the cheaper of two", Json::array({offer(0, 1, 250), offer(1, 1, 100)}), 300, Videos::Never, 1,
         false},
        {"a video is free, so it goes first", Json::array({offer(0, 1, 100), offer(1, 2, 900)}), 300,
         Videos::Watch, 1, true},
        {"money or video, watched", Json::array({offer(0, 3, 900)}), 0, Videos::Watch, 0, true},
        {"money or video, never watched", Json::array({offer(0, 3, 200)}), 300, Videos::Never, 0, false},
        {"money or video, closed early: paid", Json::array({offer(0, 3, 200)}), 300, Videos::Skip, 0, false},
        {"video only, never watched", Json::array({offer(0, 2, 0)}), 300, Videos::Never, -1, false},
        {"video only, closed early: started", Json::array({offer(0, 2, 0)}), 300, Videos::Skip, 0, true},
        {"open and closed elements are not offers",
         Json::array({stall(0, 1, 0, left, 2), stall(1, 1, 0, left, 0)}), 9999, Videos::Watch, -1, false},
    };
    for (const Case& c : cases) {
        Json state;
        state["money"] = c.money;
        state["stalls"] = c.offers;
        state["spots"] = Json::array();
        const auto p = AutoPlayRules::choosePurchase(read(state), c.videos, {});
        // Compares whether anything was bought with whether the case expects it, so the cases with
        // index -1 stop below before the empty result is dereferenced.
        ASSERT_EQ(p.has_value(), c.index >= 0) << c.what;
        if (!p)
            continue;
        EXPECT_TRUE(p->stall) << c.what;
        EXPECT_EQ(p->index, c.index) << c.what;
        EXPECT_EQ(p->video, c.video) << c.what;
    }
}

// The element's own index is 2 but it stands first in its list, so a choice that returned the list
// position would give 0 and fail.
TEST(AutoPlayRules, SpotsAreOffersTooAndPassedOverOffersWait) {
    Json state;
    state["money"] = 500;
    state["stalls"] = Json::array();
    Json s = spot(2, false, /*state=*/1);
    s["price"] = 400;
    state["spots"] = Json::array({s});
    auto p = AutoPlayRules::choosePurchase(read(state), Videos::Never, {});
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->stall);
    EXPECT_EQ(p->index, 2);
    // The text from target is also the key of the passed over set, so both have to keep the same
    // spelling.
    EXPECT_EQ(AutoPlayRules::target(p->stall, p->index), "spot 2");
    // The same state bought this spot a moment ago with 500 against a price of 400, so only the
    // set can be what holds it back.
    EXPECT_FALSE(AutoPlayRules::choosePurchase(read(state), Videos::Never, {"spot 2"}));
}

// Missing lists, a null list and a spot given as text all have to end in no choice, not in an
// exception or a default spot 0.
TEST(AutoPlayRules, AStateLineWithoutALevelChoosesNothing) {
    for (const Json& state :
         {Json(nullptr), Json::object(),
          Json{{"stalls", Json::array()}, {"spots", Json::array()}, {"customers", nullptr}},
          Json{{"customers", Json::array({Json{{"mode", 2}, {"spot", "x"}}})}}}) {
        EXPECT_FALSE(AutoPlayRules::chooseServe(read(state), Videos::Watch, {})) << state.dump();
        EXPECT_FALSE(AutoPlayRules::choosePurchase(read(state), Videos::Watch, {})) << state.dump();
    }
}

} // namespace
} // namespace sk
