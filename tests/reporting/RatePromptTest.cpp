// The rating prompt between levels: its stored counters across runs, when the later and never buttons
// are offered, the stars, and what each button reports and opens.

#include "ReportingScene.h"

#include "engine/core/Input.h"
#include "engine/core/SceneNode.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/services/FixedDeviceFacts.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "flow/MainControl.h"
#include "services/KVRateUs.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

struct RatePrompt : ::testing::Test {
    ScopedLogCapture log;
    RecordingServer server;
    // Optional because the settings need the server's address, which is known only once start()
    // has bound a port.
    std::optional<ReportingServices> services;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test reaches the empty
        // services.
        ASSERT_TRUE(server.start());
        services.emplace(server.url());
    }
    // The fallback of -99 is a value no counter check expects, so a key that was never written
    // cannot pass for a stored 0.
    int stored(std::string_view key) const { return services->store().getInt(key, -99); }
    // Opens the prompt and lets its 1.5 s wait pass; whether the never button is then offered.
    static bool showAndWait(ReportingScene& scene) {
        scene.rate->setRateUs();
        EXPECT_TRUE(scene.rate->isOpen());
        EXPECT_FALSE(scene.rate->laterShown()) << "later is held back at first";
        scene.world.advance(1.6);
        EXPECT_TRUE(scene.rate->laterShown());
        return scene.rate->neverShown();
    }
    // One mark per star, in order, taken from whether its "Image" child is active; a failed
    // comparison then prints as a readable row.
    static std::vector<std::string> starsFilled(const KVRateUs& rate) {
        std::vector<std::string> filled;
        for (const auto& star : rate.stars)
            filled.push_back(star->find("Image")->activeSelf() ? "*" : ".");
        return filled;
    }
};

// The last rating record the server took: other records of the run (the start-up record, a level start)
// may be in flight at the same moment and arrive after it.
std::optional<std::string> lastRatingStars(const std::vector<RecordingServer::Request>& requests) {
    // Searches from the newest request backwards and stops at the first rating record. The result
    // is empty when there is none, or when that record has no star_count.
    for (auto r = requests.rbegin(); r != requests.rend(); ++r)
        if (r->table() == "pellinor_rate_us")
            return reportedValue(r->fields, "star_count");
    return std::nullopt;
}

TEST_F(RatePrompt, FirstRunMakesTheCountersAndThePanelStartsClosed) {
    ReportingScene scene(services->services);
    EXPECT_FALSE(scene.rate->isOpen());
    EXPECT_EQ(stored(KVRateUs::markerKey), 1);
    EXPECT_EQ(stored(KVRateUs::shownKey), 0);
    EXPECT_EQ(stored(KVRateUs::neverKey), 0);
    EXPECT_EQ(stored(KVRateUs::gamesSinceKey), 0);
}

TEST_F(RatePrompt, NeverIsFirstOfferedAtTheThirdShowingAcrossRuns) {
    {
        // The inner scope ends the first scene before the second is made. Both use the same
        // services, so the store carries over as it would between two runs of the game.
        ReportingScene first(services->services);
        EXPECT_FALSE(showAndWait(first));
        // Index 1 is the later button: it closes the panel and reports a star_count of -1.
        first.rate->buttonClickedIndex(1);
        EXPECT_FALSE(first.rate->isOpen());
        EXPECT_FALSE(showAndWait(first));
        first.rate->buttonClickedIndex(1);
        // The scene's destructor cancels requests still in flight, so both reports have to arrive
        // before the scope closes or they would be missing from the list checked at the end.
        ASSERT_TRUE(first.settle());
    }
    EXPECT_EQ(stored(KVRateUs::shownKey), 2);
    // A later run keeps counting from the store, and does not make the counters again.
    ReportingScene second(services->services);
    // The count comes back from the store as 2, so the next showing is the third and the first to
    // offer the never button.
    EXPECT_EQ(second.rate->kvrate_kacdefagosterildi, 2);
    EXPECT_TRUE(showAndWait(second));
    EXPECT_EQ(stored(KVRateUs::shownKey), 3);
    EXPECT_EQ(stored(KVRateUs::gamesSinceKey), 0);

    // Index 2 is the never button: it reports -2 and sets the stored never flag to 1.
    second.rate->buttonClickedIndex(2);
    ASSERT_TRUE(second.settle());
    EXPECT_FALSE(second.rate->isOpen());
    EXPECT_EQ(stored(KVRateUs::neverKey), 1);
    // Never means never: no opening, and the counters stop.
    second.rate->setRateUs();
    EXPECT_FALSE(second.rate->isOpen());
    EXPECT_EQ(stored(KVRateUs::gamesSinceKey), 0);
    EXPECT_EQ(stored(KVRateUs::shownKey), 3);

    // The server also holds other records of both runs, so only the rating table is compared. A
    // record without a star_count appears as "?" rather than being dropped.
    std::vector<std::string> reported;
    for (const auto& r : server.requests())
        if (r.table() == "pellinor_rate_us")
            reported.push_back(reportedValue(r.fields, "star_count").value_or("?"));
    EXPECT_EQ(reported, (std::vector<std::string>{"-1", "-1", "-2"}));
}

TEST_F(RatePrompt, StarsFillUpToTheOneTouchedAndLikeReportsThemAndOpensTheStore) {
    ReportingScene scene(services->services);
    scene.rate->setRateUs();
    ASSERT_EQ(scene.rate->stars.size(), 5u);
    // The index counts from 0 and starCount from 1, so touching index 1 gives 2 stars and fills
    // the first two.
    scene.rate->starButtonClicked_index(1);
    scene.world.advance(0.1);
    EXPECT_EQ(scene.rate->starCount, 2);
    EXPECT_EQ(starsFilled(*scene.rate), (std::vector<std::string>{"*", "*", ".", ".", "."}));
    // A lower star also empties those above it: the row goes from two filled to one.
    scene.rate->starButtonClicked_index(0);
    scene.world.advance(0.1);
    EXPECT_EQ(scene.rate->starCount, 1);
    EXPECT_EQ(starsFilled(*scene.rate), (std::vector<std::string>{"*", ".", ".", ".", "."}));
    // The last star, then at once the first: the later stars' pending fills must not appear.
    scene.rate->starButtonClicked_index(4);
    scene.rate->starButtonClicked_index(0);
    // The same 0.3 s is enough for all five stars to fill a few lines down, so a fill still
    // pending from the first touch would show here.
    scene.world.advance(0.3);
    EXPECT_EQ(starsFilled(*scene.rate), (std::vector<std::string>{"*", ".", ".", ".", "."}));
    scene.rate->starButtonClicked_index(4);
    scene.world.advance(0.3);
    EXPECT_EQ(scene.rate->starCount, 5);
    EXPECT_EQ(starsFilled(*scene.rate), (std::vector<std::string>(5, "*")));

    // Clicks the button itself instead of calling buttonClickedIndex(0), so its connection to the
    // prompt is tested too.
    scene.rate->button_Like->click();
    ASSERT_TRUE(scene.settle());
    EXPECT_FALSE(scene.rate->isOpen());
    // The id in the store address is the appId from reportingSettings().
    EXPECT_EQ(services->device().openedUrls,
              std::vector<std::string>{"market://details?id=org.stallkeeper.test"});
    EXPECT_EQ(lastRatingStars(server.requests()), "5");
}

TEST_F(RatePrompt, LikeWithoutStarsReportsZeroAndOtherIndexesLeaveItOpen) {
    ReportingScene scene(services->services);
    scene.rate->setRateUs();
    // Indexes outside the three buttons, above or below, must neither close the panel nor report.
    scene.rate->buttonClickedIndex(7);
    scene.rate->buttonClickedIndex(-1);
    EXPECT_TRUE(scene.rate->isOpen());
    // Index 0 is the like button. With no star touched the count is still 0, which is reported as
    // it stands, and the store opens all the same.
    scene.rate->buttonClickedIndex(0);
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(lastRatingStars(server.requests()), "0");
    EXPECT_EQ(services->device().openedUrls.size(), 1u);
}

TEST_F(RatePrompt, TheBackdropFadesInToItsOwnColourEvenWhenOpenedAgainMidFade) {
    ReportingScene scene(services->services);
    // Read before the first opening, because opening sets the alpha to 0.
    const Rgba full = scene.rate->backGround->color;
    scene.rate->setRateUs();
    EXPECT_EQ(scene.rate->backGround->color.a, 0.0f);
    // Closes and reopens the panel part way through the fade. If the second opening took the
    // current colour as its target, the backdrop would end too transparent.
    scene.world.advance(0.3);
    scene.rate->buttonClickedIndex(1);
    scene.rate->setRateUs();
    scene.world.advance(1.0);
    EXPECT_EQ(scene.rate->backGround->color, full);
}

TEST_F(RatePrompt, SwitchedOffReadsAndWritesNothing) {
    ReportingScene scene(services->services);
    // Switched off only after start-up, when the counters already exist. Comparing keys catches
    // new entries but not changed values, so the games counter is checked separately.
    scene.mc->isRateUs = false;
    const auto keysBefore = services->store().keys();
    const int gamesBefore = stored(KVRateUs::gamesSinceKey);
    scene.rate->setRateUs();
    EXPECT_FALSE(scene.rate->isOpen());
    EXPECT_EQ(services->store().keys(), keysBefore);
    EXPECT_EQ(stored(KVRateUs::gamesSinceKey), gamesBefore);
}

TEST_F(RatePrompt, KeyTOpensItInAReleaseBuild) {
    ReportingScene scene(services->services);
    ASSERT_TRUE(scene.mc->isRealGame);
    scene.world.input().tapKey(Key::T);
    // One frame at 60 per second is enough for the tapped key to be handled.
    scene.world.advance(1.0 / 60);
    EXPECT_TRUE(scene.rate->isOpen());
    // Opening by key counts as a showing, just as setRateUs() does.
    EXPECT_EQ(stored(KVRateUs::shownKey), 1);
}

} // namespace
} // namespace sk::test
