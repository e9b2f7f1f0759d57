/*
 * Drives the built HUD over a small field of stalls and spots and checks what the player's touches
 * and payments lead to. A touch enters as pointer input and passes the touch control to PanelGame,
 * which looks up the volumes under it and reports each tap it makes of them to the level and to
 * onTap, where the fixture records it. Payments go the other way: a coin flies from the payer to
 * the counter, and the level is credited when it lands. The controllers' start-up is cancelled and
 * their links are set by hand, so each test decides when the game starts, ends or changes level.
 * Further tests compare the bars, the refusal line and the text sizes with the HUD's layout rules.
 */
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Material.h"
#include "engine/scene/TextMetrics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TouchControl.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "prefabs/CameraPrefab.h"
#include "prefabs/HudPrefab.h"
#include "presentation/MotionControl.h"
#include "presentation/PanelAdmin.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "presentation/RefusalToast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sk {
namespace {

using Tap = PanelGame::Tap;
using Target = PanelGame::Tap::Target;

// The real HUD and camera over a root controller with its game controller, none of them started: the
// camera looks along +z at the plane z = 0, where the fixture's stalls and spots stand.
struct HudFixture {
    // Has to come first: the members below are created from it in the order they are declared, and
    // being first it is destroyed last.
    World world;
    SceneNode& root = world.createNode("Game");
    MainControl& mc = root.addComponent<MainControl>();
    LevelControl& levelControl = root.addComponent<LevelControl>();
    SceneNode& cameraNode = CameraPrefab::build(world);
    Camera& camera = *cameraNode.getComponent<Camera>();
    SceneNode& hud = HudPrefab::build(world);
    PanelMain& panelMain = *hud.getComponent<PanelMain>();
    PanelGame& panel = *hud.getComponent<PanelGame>();
    // The taps reported by the panel, in order, added by the onTap handler set in the constructor.
    std::vector<Tap> taps;

    HudFixture() {
        // The start-up sequence is not what these tests are about.
        world.scheduler().cancelCalls(mc);
        // With the start-up cancelled, the controllers and the panel have to be linked here,
        // before firstSetting is given the root controller.
        mc.pm = panelMain;
        mc.levelControl = levelControl;
        levelControl.mc = mc;
        // Replaces the pose from the prefab. Ten units in front of z = 0 and without rotation, the
        // camera sees the fixture's elements straight on.
        cameraNode.setPosition(Vec3(0, 0, -10));
        cameraNode.setEulerAngles(Vec3(0));
        panelMain.firstSetting(mc);
        panel.onTap = [this](const Tap& t) { taps.push_back(t); };
        // The loading screen covers everything and takes touches, so it has to be out of the way
        // before a tap can reach the field. gameStart then switches the translation of taps on.
        panelMain.loadingUI->setActive(false);
        panel.gameStart();
        world.advance(0.05);
    }

    // The position is local to the parent, so labels move with their element. The tag is what the
    // tap search goes by; the names matter little.
    SceneNode& volume(SceneNode& parent, const char* name, const char* tag, Vec3 localPosition, Vec3 size) {
        SceneNode& n = world.createNode(name, &parent);
        n.setLocalPosition(localPosition);
        n.setTag(tag);
        n.addComponent<BoxVolume>(size);
        return n;
    }
    // Body volume two levels below the component, price and video labels three below, side by side
    // above the body.
    template <class T>
    T& element(const char* name, Vec3 at, const char* bodyTag, const char* priceTag, const char* videoTag) {
        SceneNode& n = world.createNode(name);
        n.setPosition(at);
        T& component = n.addComponent<T>();
        // The search climbs a fixed number of levels from the volume hit to the component, so the
        // nodes in between are needed: component, Open, Click for the body, and one more level for
        // the labels.
        volume(world.createNode("Open", &n), "Click", bodyTag, Vec3(0), Vec3(1));
        SceneNode& money = world.createNode("Money", &n);
        // The price label covers x -0.8 to -0.2 and the video label 0.2 to 0.8, both at heights
        // 0.9 to 1.5. The body ends at 0.5, so a touch at the centre of one volume misses the
        // other two.
        volume(world.createNode("Money", &money), "Click", priceTag, Vec3(-0.5f, 1.2f, 0), Vec3(0.6f));
        volume(world.createNode("Video", &money), "Click", videoTag, Vec3(0.5f, 1.2f, 0), Vec3(0.6f));
        return component;
    }
    ToiletPC& stall(Vec3 at) {
        return element<ToiletPC>("Toilet", at, "KVToilet", "KVToiletMoney", "KVToiletVideo");
    }
    WaitPointPC& spot(Vec3 at) {
        return element<WaitPointPC>("WaitPoint", at, "KVWaitPoint", "KVWaitPointMoney", "KVWaitPointVideo");
    }
    // The holder node stays at the origin, so the position given is also the volume's world
    // position.
    SceneNode& finish(Vec3 at, Vec3 size) {
        SceneNode& area = world.createNode("NextArea");
        return volume(area, "Click", "KVNextArea", at, size);
    }

    Vec2 screenOf(Vec3 p) const { return Vec2(camera.worldToScreenPoint(p)); }
    // A touch through the real input path: down in one frame, up in the next.
    void touch(Vec2 screen) {
        // Press and release each get a frame of their own, so that the input code sees the two
        // states one after the other.
        world.input().pointerDown(screen);
        world.frame(1.0f / 60);
        world.input().pointerUp(screen);
        world.frame(1.0f / 60);
    }
    // Projects through the camera, so the touch lands on whatever the camera shows at that point,
    // also when something stands in front of it.
    void touch(Vec3 worldPoint) { touch(screenOf(worldPoint)); }
    // The path has to exist and lead to a text: the result of find is used without a check.
    std::string text(SceneNode& parent, const char* path) const {
        return parent.find(path)->getComponent<UIText>()->text;
    }
};

// ---- Tap translation -------------------------------------------------------------------------------

struct TapCase {
    const char* name;
    Vec3 point;
    Target target;
    // 0 stands for the body, 1 for the price label and 2 for the video label.
    int32_t index; // -1: no tap
};

class TapTranslation : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapTranslation, ATouchCallsTheLevelByTheTagOfTheVolumeHit) {
    const TapCase& c = GetParam();
    HudFixture f;
    // A live level, so the calls really reach it (it logs each tap with its kind).
    SceneNode& levelNode = f.world.createNode("Level");
    f.levelControl.currentLevel = levelNode.addComponent<LevelPC>();
    ToiletPC& stall = f.stall(Vec3(-2, 0, 0));
    WaitPointPC& spot = f.spot(Vec3(2, 0, 0));
    stall.openedMoney = spot.openedMoney = 1000; // out of reach: a price tap buys nothing
    f.world.advance(0.05);
    // Capturing starts only after the set-up and its step, so the lines it holds come from the
    // touch.
    ScopedLogCapture log;
    f.touch(c.point);
    // For a touch on nothing, both the panel's report and the level's log have to stay empty. The
    // target of that case is not read.
    if (c.index < 0) {
        EXPECT_TRUE(f.taps.empty());
        EXPECT_TRUE(log.lines().empty());
        return;
    }
    // The text has to match the level's own log line letter for letter, so a change of wording
    // there has to be made here too.
    const std::string call = (c.target == Target::Stall ? "Toilet tıklandı : " : "Wait Point tıklandı : ") +
                             std::to_string(c.index);
    EXPECT_TRUE(log.contains(call)) << call;
    ASSERT_EQ(f.taps.size(), 1u);
    const Tap& tap = f.taps[0];
    EXPECT_EQ(tap.target, c.target);
    EXPECT_EQ(tap.index, c.index);
    if (c.target == Target::Stall) {
        // A tap carries a stall or a spot, not both; the other reference stays empty.
        EXPECT_EQ(tap.stall.get(), &stall);
        EXPECT_FALSE(tap.spot);
    } else {
        EXPECT_EQ(tap.spot.get(), &spot);
        EXPECT_FALSE(tap.stall);
    }
}

// The points follow from element(): a stall at x = -2 has its price label at -2 - 0.5 = -2.5 and
// its video label at -1.5, both at height 1.2.
INSTANTIATE_TEST_SUITE_P(Tags, TapTranslation,
                         ::testing::Values(TapCase{"stall", Vec3(-2, 0, 0), Target::Stall, 0},
                                           TapCase{"stallPrice", Vec3(-2.5f, 1.2f, 0), Target::Stall, 1},
                                           TapCase{"stallVideo", Vec3(-1.5f, 1.2f, 0), Target::Stall, 2},
                                           TapCase{"spot", Vec3(2, 0, 0), Target::Spot, 0},
                                           TapCase{"spotPrice", Vec3(1.5f, 1.2f, 0), Target::Spot, 1},
                                           TapCase{"spotVideo", Vec3(2.5f, 1.2f, 0), Target::Spot, 2},
                                           TapCase{"nothing", Vec3(0, -3, 0), Target::Finish, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A finish does not end the search, unlike a stall or spot, so one touch can give two taps when
// volumes lie behind each other.
TEST(TapTranslation, AFinishHitFirstIsCalledAndTheSearchGoesOnToTheSpot) {
    HudFixture f;
    f.finish(Vec3(2, 0, -1), Vec3(3, 3, 0.5f)); // made first, so listed first, in front of the spot
    WaitPointPC& spot = f.spot(Vec3(2, 0, 0));
    f.touch(Vec3(2, 0, 0));
    ASSERT_EQ(f.taps.size(), 2u);
    EXPECT_EQ(f.taps[0].target, Target::Finish);
    EXPECT_EQ(f.taps[1].target, Target::Spot);
    EXPECT_EQ(f.taps[1].spot.get(), &spot);
}

TEST(TapTranslation, TheFirstSpotOrStallInTheListEndsTheSearch) {
    HudFixture f;
    f.stall(Vec3(0, 0, 3)); // behind the spot, but listed first: hits come in creation order
    f.spot(Vec3(0, 0, 0));
    // Its front, at z = -2, is nearest to the camera, yet it was made last. The search has already
    // ended at the stall, so the finish gets no tap.
    f.finish(Vec3(0, 0, 0), Vec3(4, 4, 4));
    f.touch(Vec3(0, 0, 0));
    ASSERT_EQ(f.taps.size(), 1u);
    EXPECT_EQ(f.taps[0].target, Target::Stall);
}

// The stray volume has the right tag and is hit first, but no stall is found above it. The search
// has to go on to the real one rather than stop or report an empty tap.
TEST(TapTranslation, ATaggedVolumeWithoutItsElementIsPassedOver) {
    HudFixture f;
    SceneNode& stray = f.world.createNode("Stray"); // no ToiletPC two levels up
    f.volume(stray, "Click", "KVToilet", Vec3(0, 0, -1), Vec3(1));
    ToiletPC& stall = f.stall(Vec3(0, 0, 0));
    f.touch(Vec3(0, 0, 0));
    ASSERT_EQ(f.taps.size(), 1u);
    EXPECT_EQ(f.taps[0].stall.get(), &stall);
}

TEST(TapTranslation, UIOverTheFieldLetsTheTouchThrough) {
    HudFixture f;
    // Under the caption in the top bar, and under a bubble and a coin placed on the stall.
    const Vec2 caption = Vec2(f.panelMain.gameUI->find("TextPersonCount")->position());
    const Ray ray = f.camera.screenPointToRay(caption);
    // Follows the ray to the plane z = 0: the factor is -origin.z / direction.z, so an origin at z
    // = -10 with a direction z of 0.5 needs 20 steps of the direction.
    const Vec3 underCaption = ray.origin + ray.direction * (-ray.origin.z / ray.direction.z);
    f.stall(underCaption);
    f.stall(Vec3(0, -3, 0));
    const Vec2 onStall = f.screenOf(Vec3(0, -3, 0));
    for (SceneNode* tmpl : {f.panel.sampleBubble.get(), f.panel.sampleMoney.get()}) {
        SceneNode& copy = f.world.instantiate(*tmpl, f.panel.parentBuble.get());
        // The templates are kept hidden, so a copy has to be switched on before it can get in the
        // way of the touch.
        copy.setActive(true);
        copy.setPosition(Vec3(onStall, 0));
    }
    f.world.frame(1.0f / 60);
    f.touch(caption);
    f.touch(onStall);
    ASSERT_EQ(f.taps.size(), 2u);
    EXPECT_EQ(f.taps[0].target, Target::Stall);
    EXPECT_EQ(f.taps[1].target, Target::Stall);
}

// Takes the name of the panel to show over the field. In contrast to captions, bubbles and coins,
// these panels have to stop the touch.
class FullScreenPanel : public ::testing::TestWithParam<const char*> {};

TEST_P(FullScreenPanel, TakesTheTouch) {
    HudFixture f;
    f.stall(Vec3(0, 0, 0));
    f.hud.find(GetParam())->setActive(true);
    f.touch(Vec3(0, 0, 0));
    EXPECT_TRUE(f.taps.empty());
}

INSTANTIATE_TEST_SUITE_P(Panels, FullScreenPanel,
                         ::testing::Values(HudPrefab::loadingName, HudPrefab::endName,
                                           HudPrefab::internetName));

TEST(TapTranslation, NothingIsTranslatedOnceTheGameHasEnded) {
    HudFixture f;
    f.stall(Vec3(0, 0, 0));
    f.panel.gameEnd(0);
    // The end screen would take the touch by itself. Hiding it proves that the panel's own playing
    // state stops the translation.
    f.panelMain.endUI->setActive(false); // even with the end screen out of the way
    f.touch(Vec3(0, 0, 0));
    EXPECT_TRUE(f.taps.empty());
    f.panel.gameStart();
    f.touch(Vec3(0, 0, 0));
    EXPECT_EQ(f.taps.size(), 1u);
}

TEST(TapTranslation, TheFinishReachesTheGameControllerAndALevelThatIsGoneGetsNothing) {
    HudFixture f;
    SceneNode& levelNode = f.world.createNode("Level");
    LevelPC& level = levelNode.addComponent<LevelPC>();
    // At 0 the finish can be taken although this level has earned no money.
    level.setUpState().levelProperties.nextLevelValue = 0;
    f.levelControl.currentLevel = level;
    // At height 3 with size 1 it spans 2.5 to 3.5, clear of the spot's labels, which end at 1.5,
    // so each touch hits just one of the two elements.
    f.finish(Vec3(0, 3, 0), Vec3(1));
    f.spot(Vec3(0, 0, 0));
    f.world.advance(0.05);

    f.touch(Vec3(0, 3, 0));
    EXPECT_TRUE(f.levelControl.isGameEnded());

    // The level is torn down: touches still translate but reach no level, and nothing breaks.
    f.world.destroy(levelNode);
    f.world.advance(0.05);
    // The finish has ended the game, and an ended game translates no taps, so it has to be started
    // again for this touch to show anything.
    f.panel.gameStart();
    f.touch(Vec3(0, 0, 0));
    EXPECT_EQ(f.taps.back().target, Target::Spot);
}

// ---- Screens, caption, counter ----------------------------------------------------------------------

TEST(GameScreen, CaptionAndScreensFollowTheGame) {
    HudFixture f;
    f.levelControl.levelNumber = 7;
    f.panel.gameStart();
    EXPECT_EQ(f.text(*f.panelMain.gameUI, "TextPersonCount"), "Level 7");
    EXPECT_TRUE(f.panelMain.gameUI->activeSelf());
    EXPECT_FALSE(f.panelMain.endUI->activeSelf());
    EXPECT_TRUE(f.panel.isPlay);

    // The number is changed between start and end, so both captions can only read 8 if gameEnd
    // writes them anew.
    f.levelControl.levelNumber = 8;
    f.panel.gameEnd(3); // not a code the panel knows
    EXPECT_TRUE(f.panel.isPlay);
    EXPECT_FALSE(f.panelMain.endUI->activeSelf());

    f.panel.gameEnd(0);
    EXPECT_FALSE(f.panel.isPlay);
    EXPECT_FALSE(f.panelMain.gameUI->activeSelf());
    EXPECT_TRUE(f.panelMain.endUI->activeSelf());
    EXPECT_EQ(f.text(*f.panelMain.endUI, "Text_Title"), "Level 8");
    EXPECT_EQ(f.text(*f.panelMain.gameUI, "TextPersonCount"), "Level 8");

    // Code 11 closes the end screen again; 0 is the code that opened it.
    f.panel.gameEnd(11);
    EXPECT_FALSE(f.panelMain.endUI->activeSelf());
}

// Builds its own HUD rather than using the fixture, whose constructor has already run
// firstSetting. The screens are switched on first, so that finding them hidden is that call's
// work.
TEST(GameScreen, SetUpHidesTheTemplatesAndTheEndScreen) {
    World world;
    SceneNode& hud = HudPrefab::build(world);
    auto& panelMain = *hud.getComponent<PanelMain>();
    auto& panel = *hud.getComponent<PanelGame>();
    panelMain.endUI->setActive(true);
    panel.sampleMoney->setActive(true);
    SceneNode& root = world.createNode("Game");
    auto& mc = root.addComponent<MainControl>();
    world.scheduler().cancelCalls(mc);
    panelMain.firstSetting(mc);
    EXPECT_EQ(panelMain.mc.get(), &mc);
    EXPECT_EQ(panelMain.panelGame.get(), &panel);
    EXPECT_EQ(panel.pm.get(), &panelMain);
    EXPECT_FALSE(panel.sampleMoney->activeSelf());
    EXPECT_FALSE(panel.sampleBubble->activeSelf());
    EXPECT_FALSE(panelMain.endUI->activeSelf());
}

TEST(GameScreen, TheNextButtonMovesToTheNextLevel) {
    HudFixture f;
    f.panel.gameEnd(0);
    // Lets a step pass after the end screen appears, before the button's rectangle is read for the
    // touch.
    f.world.advance(0.05);
    UIButton* next = f.panelMain.endUI->find("NextButton")->getComponent<UIButton>();
    f.touch(next->node().getComponent<UIRect>()->screenRect().center());
    // nextLevel(0): the end screen goes, the loading screen comes at once.
    EXPECT_FALSE(f.panelMain.endUI->activeSelf());
    EXPECT_TRUE(f.panelMain.loadingUI->activeSelf());
}

TEST(GameScreen, OnlyButtonOneOfThePanelActs) {
    HudFixture f;
    f.panel.gameEnd(0);
    // The neighbours of 1, the 11 that gameEnd knows as a code, and a negative index: none may
    // close the end screen or start loading.
    for (int32_t index : {0, 2, 11, -1})
        f.panel.buttonClickedIndex(index);
    EXPECT_TRUE(f.panelMain.endUI->activeSelf());
    EXPECT_FALSE(f.panelMain.loadingUI->activeSelf());
}

TEST(GameScreen, VideoButtonsAllTurnRedOrGreyAtOnce) {
    HudFixture f;
    // A second, blue material. It makes the list longer than one, so a change that reached only
    // the first entry would be noticed.
    auto extra = makeMaterial(Rgba(0, 0, 1, 1));
    f.panel.matRewardedVideos.push_back(extra);
    ASSERT_GE(f.panel.matRewardedVideos.size(), 2u);
    struct Case {
        bool ready;
        Rgba color;
    };
    // Goes grey, red, grey, to check the change in both directions. Dividing by 255 turns the byte
    // values into the 0 to 1 range of the material: 0x93 is 147, so about 0.576.
    for (const Case& c :
         {Case{false, Rgba(0x93, 0x93, 0x93, 255) / 255.0f}, Case{true, Rgba(0xFD, 0x50, 0x50, 255) / 255.0f},
          Case{false, Rgba(0x93, 0x93, 0x93, 255) / 255.0f}}) {
        f.panel.setVideoMaterial(c.ready);
        for (const MaterialPtr& m : f.panel.matRewardedVideos)
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(m->color[i], c.color[i], 1e-4f) << "ready " << c.ready;
    }
    // The HUD's list is the one the stall and spot templates draw their video labels with.
    EXPECT_EQ(f.panel.matRewardedVideos.front(), HudPrefab::videoButtonMaterials(f.world).front());
}

TEST(LoadingScreen, ShowsAtOnceAndClosesATenthOfASecondAfterTheGameStarts) {
    HudFixture f;
    f.mc.showLoading(true);
    EXPECT_TRUE(f.panelMain.loadingUI->activeSelf());
    // Closing is delayed by 0.1 s while opening is immediate. The checks stand on both sides of
    // that: still open at 0.05 s, closed at 0.12 s.
    f.mc.showLoading(false);
    f.world.advance(0.05);
    EXPECT_TRUE(f.panelMain.loadingUI->activeSelf());
    f.world.advance(0.07);
    EXPECT_FALSE(f.panelMain.loadingUI->activeSelf());
}

TEST(LoadingScreen, CarriesAOneLineMessage) {
    HudFixture f;
    SceneNode& line = *f.panelMain.loadingUI->find("TextMessage");
    EXPECT_FALSE(line.activeSelf());
    f.panelMain.showLoadingMessage("Level 3 could not be built");
    // Giving a message has to switch the hidden line on as well as set its text.
    EXPECT_TRUE(line.activeSelf());
    EXPECT_EQ(line.getComponent<UIText>()->text, "Level 3 could not be built");
    f.panelMain.showLoadingMessage("");
    EXPECT_FALSE(line.activeSelf());
}

// ---- Coin flight ------------------------------------------------------------------------------------

struct CoinFixture : HudFixture {
    // The base fixture is complete before these members are made, so the level is created after
    // the HUD and has to be handed to the controller in the constructor below.
    SceneNode& levelNode = world.createNode("Level");
    LevelPC& level = levelNode.addComponent<LevelPC>();

    CoinFixture() {
        levelControl.currentLevel = level;
        world.advance(0.05);
    }
    std::string counter() const { return panel.monetTotalText->text; }
    // Finds the first coin in the air among the HUD's direct children. Copies share the template's
    // name, so the template is ruled out by address; destroyed nodes can still be listed, and
    // landed coins stay as inactive ones.
    SceneNode* flyingCoin() const {
        for (const auto& child : hud.children())
            if (child->name() == "SampleMoney" && child.get() != panel.sampleMoney.get() &&
                !child->isDestroyed() && child->activeSelf())
                return child.get();
        return nullptr;
    }
    // Copies of the coin template under the HUD, flying or kept after landing.
    int coinCopies() const {
        int n = 0;
        for (const auto& child : hud.children())
            n += child->name() == "SampleMoney" && child.get() != panel.sampleMoney.get() &&
                 !child->isDestroyed();
        return n;
    }
};

TEST(CoinFlight, FliesFromThePayerToTheCounterAndCreditsOnLanding) {
    CoinFixture f;
    const Vec3 payer(1, -2, 0);
    // Gives the amount and the payer's place in the world; the coin itself moves in screen pixels,
    // so its start is compared with the projected point.
    f.panel.createSampleMoney(25, payer);
    SceneNode* coin = f.flyingCoin();
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->activeSelf());
    EXPECT_EQ(f.text(*coin, "TextMoney"), "$25");
    const Vec2 start = f.screenOf(payer);
    EXPECT_NEAR(coin->position().x, start.x, 0.5f);
    EXPECT_NEAR(coin->position().y, start.y, 0.5f);
    EXPECT_EQ(f.panel.coinsInFlight(), 1);
    // Siblings with a higher index are drawn later, so the coin has to come before the end screen.
    EXPECT_LT(coin->siblingIndex(), f.panelMain.endUI->siblingIndex()) << "the end screen must cover coins";
    const std::string before = f.counter();

    // The landing falls between 0.75 s and 0.85 s. Until then neither the level's money nor the
    // counter may change, so the money is not shown before the coin arrives.
    f.world.advance(0.75);
    EXPECT_EQ(f.level.state().moneyTotal, 0);
    EXPECT_EQ(f.counter(), before);
    EXPECT_EQ(f.panel.coinsInFlight(), 1);

    f.world.advance(0.1);
    EXPECT_EQ(f.level.state().moneyTotal, 25);
    EXPECT_EQ(f.counter(), "25");
    EXPECT_EQ(f.panel.coinsInFlight(), 0);
    EXPECT_EQ(f.flyingCoin(), nullptr);
}

// On a turned phone the counter is drawn larger; a landing's swell goes round that size and leaves
// the counter at it, not at its upright size.
TEST(CoinFlight, TheCounterSwellsRoundItsLandscapeSize) {
    CoinFixture f;
    f.world.setViewportSize(Vec2(844, 390));
    f.world.advance(0.05);
    // The swell scales the text's parent, so that node is the one measured, not the text.
    SceneNode& pill = *f.panel.monetTotalText->node().parent();
    const float rest = pill.localScale().x;
    // If the counter rested at 1 here, a swell round the wrong size would look right, so the
    // larger size is confirmed first.
    EXPECT_GT(rest, 1.0f) << "the landscape counter is not drawn larger";
    f.panel.createSampleMoney(25, Vec3(1, -2, 0));
    float least = rest;
    // 90 frames are 1.5 s, enough for the flight and for the swell after it to end. The smallest
    // scale on the way shows whether the counter dropped to its upright size even for one frame.
    for (int i = 0; i < 90; ++i) {
        f.world.frame(1.0f / 60);
        least = std::min(least, pill.localScale().x);
    }
    EXPECT_EQ(f.level.state().moneyTotal, 25) << "the coin did not land";
    EXPECT_GT(least, rest * 0.9f) << "the swell shrank the counter to its upright size";
    EXPECT_NEAR(pill.localScale().x, rest, 1e-4f);
}

TEST(CoinFlight, ALandedCoinFliesAgainForTheNextPaymentAsANewCopyWould) {
    CoinFixture f;
    f.panel.createSampleMoney(25, Vec3(1, -2, 0));
    SceneNode* first = f.flyingCoin();
    ASSERT_NE(first, nullptr);
    // Kept to compare with the second flight: a coin used again has to start at the same depth as
    // a new one, not where the last flight left it.
    const float freshZ = first->position().z;
    f.world.advance(0.9);
    ASSERT_EQ(f.flyingCoin(), nullptr);

    const Vec3 payer(-1, 1, 0);
    f.panel.createSampleMoney(7, payer);
    SceneNode* again = f.flyingCoin();
    ASSERT_EQ(again, first) << "the landed coin is taken again";
    // Counts landed copies as well as flying ones, so a second copy made beside the kept one would
    // show.
    EXPECT_EQ(f.coinCopies(), 1);
    EXPECT_EQ(f.text(*again, "TextMoney"), "$7");
    const Vec2 start = f.screenOf(payer);
    EXPECT_NEAR(again->position().x, start.x, 0.5f);
    EXPECT_NEAR(again->position().y, start.y, 0.5f);
    EXPECT_FLOAT_EQ(again->position().z, freshZ);
    EXPECT_LT(again->siblingIndex(), f.panelMain.endUI->siblingIndex());
    EXPECT_EQ(f.panel.coinsInFlight(), 1);

    f.world.advance(0.9);
    EXPECT_EQ(f.level.state().moneyTotal, 32);
    EXPECT_EQ(f.counter(), "32");
    EXPECT_EQ(f.panel.coinsInFlight(), 0);
}

TEST(CoinFlight, CoinsInFlightTogetherEachCreditTheirOwn) {
    CoinFixture f;
    f.panel.createSampleMoney(10, Vec3(-1, 0, 0));
    f.world.advance(0.3);
    f.panel.createSampleMoney(15, Vec3(1, 0, 0));
    EXPECT_EQ(f.panel.coinsInFlight(), 2);
    // The first coin has now flown 0.85 s and has landed, the second only 0.55 s. After another
    // 0.3 s the second has had its 0.85 s too, and the total goes from 10 to 25.
    f.world.advance(0.55);
    EXPECT_EQ(f.level.state().moneyTotal, 10);
    f.world.advance(0.3);
    EXPECT_EQ(f.level.state().moneyTotal, 25);
    EXPECT_EQ(f.counter(), "25");
}

TEST(CoinFlight, ACoinWhoseLevelHasGoneCreditsNothing) {
    CoinFixture f;
    f.panel.createSampleMoney(40, Vec3(0));
    f.world.advance(0.4);
    // Next level: the old one is destroyed and a new one takes its place while the coin flies.
    f.world.destroy(f.levelNode);
    SceneNode& nextNode = f.world.createNode("Level");
    LevelPC& next = nextNode.addComponent<LevelPC>();
    // The new level is the current one when the coin would land. The payment belongs to the level
    // it was made in, so it must not go to this one; the coin still ends its flight and leaves the
    // count.
    f.levelControl.currentLevel = next;
    f.world.advance(1.0);
    EXPECT_EQ(next.state().moneyTotal, 0);
    EXPECT_EQ(f.panel.coinsInFlight(), 0);
    EXPECT_EQ(f.flyingCoin(), nullptr);
}

TEST(CoinFlight, ClosingTheGameWithCoinsInFlightIsSafe) {
    {
        CoinFixture f;
        f.panel.createSampleMoney(5, Vec3(0));
        f.world.advance(0.2);
        // Destroys the panel and the coin while the level lives on. Afterwards only the level is
        // read, because the fixture's panel references no longer point to anything.
        f.world.destroy(f.hud);
        f.world.advance(1.0);
        EXPECT_EQ(f.level.state().moneyTotal, 0);
    }
    {
        // The world goes with the coin still in the air.
        CoinFixture f;
        f.panel.createSampleMoney(5, Vec3(0));
        // The block ends here and the fixture is destroyed in mid flight. There is nothing to
        // compare; the test passes if the teardown runs through.
        f.world.advance(0.2);
    }
}

// ---- Admin overlay ----------------------------------------------------------------------------------

TEST(PanelAdmin, ClosesWhenCreatedAndItsButtonsToggleItsPanels) {
    HudFixture f;
    PanelAdmin& admin = *f.hud.find(HudPrefab::adminName)->getComponent<PanelAdmin>();
    EXPECT_FALSE(admin.panelOpen->activeSelf());
    const Vec2 toggle = f.hud.find("AdminUI/AdminButton")->getComponent<UIRect>()->screenRect().center();
    f.touch(toggle);
    EXPECT_TRUE(admin.panelOpen->activeSelf());
    // The first state of the edit panel is not assumed: the touch only has to reverse whatever it
    // was.
    const bool editShown = admin.duzenlePanel->activeSelf();
    f.touch(f.hud.find("AdminUI/PanelOpen/EditButton")->getComponent<UIRect>()->screenRect().center());
    EXPECT_NE(admin.duzenlePanel->activeSelf(), editShown);
    // An index without a button of its own has to leave the open panel as it is.
    admin.buttonClickedIndex(7);
    EXPECT_TRUE(admin.panelOpen->activeSelf());
    f.touch(toggle);
    EXPECT_FALSE(admin.panelOpen->activeSelf());
}

// ---- Touch control ----------------------------------------------------------------------------------

TEST(MotionControl, SwitchesTheTouchControlOnSoTouchesArrive) {
    HudFixture f;
    MotionControl& motion = HudPrefab::addMotionControl(f.root, f.hud);
    TouchControl& touch = *f.panel.variableJoystick;
    EXPECT_EQ(motion.variableJoystick.get(), &touch);
    // Both the component and its node are switched off, and the touch that follows gets nowhere.
    // firstSetting therefore has to bring back both for the second touch to arrive.
    touch.setEnabled(false);
    touch.node().setActive(false);
    f.stall(Vec3(0, 0, 0));
    f.touch(Vec3(0, 0, 0));
    EXPECT_TRUE(f.taps.empty());

    // Any value other than zero, so that the 0 found at the end has to have been written.
    motion.dirSpeed = 3;
    motion.firstSetting();
    EXPECT_TRUE(motion.isPlayMotion);
    EXPECT_EQ(motion.mc.get(), &f.mc);
    f.touch(Vec3(0, 0, 0));
    EXPECT_EQ(f.taps.size(), 1u);
    EXPECT_EQ(motion.dirSpeed, 0); // no drag: direction zero
}

// ---- Look rules -------------------------------------------------------------------------------------

class HudBars : public ::testing::TestWithParam<Vec2> {};

// The exported bar rectangles are where the built HUD draws its bars, at every screen shape, and the
// reference layout fits whole.
TEST_P(HudBars, MatchTheBuiltBars) {
    const Vec2 screen = GetParam();
    World world;
    world.setViewportSize(screen);
    SceneNode& hud = HudPrefab::build(world);
    world.advance(0.05);
    // The whole reference layout fits on the screen.
    const Vec2 canvasSize = hud.getComponent<Canvas>()->size();
    EXPECT_GE(canvasSize.x, 1080 - 0.5f);
    EXPECT_GE(canvasSize.y, 1920 - 0.5f);
    // What shows of each bar: its rectangle within the screen.
    auto visible = [screen](ScreenRect r) {
        return ScreenRect{glm::max(r.min, Vec2(0)), glm::min(r.max, screen)};
    };
    const ScreenRect top = visible(hud.find("GameUI/TopBar")->getComponent<UIRect>()->screenRect());
    const ScreenRect bottom = visible(hud.find("GameUI/BottomBar")->getComponent<UIRect>()->screenRect());
    const ScreenRect topExpected = HudPrefab::topBarOnScreen(screen);
    const ScreenRect bottomExpected = HudPrefab::bottomBarOnScreen(screen);
    for (auto [actual, expected] : {std::pair{top, topExpected}, std::pair{bottom, bottomExpected}}) {
        EXPECT_NEAR(actual.min.x, expected.min.x, 0.5f);
        EXPECT_NEAR(actual.min.y, expected.min.y, 0.5f);
        EXPECT_NEAR(actual.max.x, expected.max.x, 0.5f);
        EXPECT_NEAR(actual.max.y, expected.max.y, 0.5f);
    }
    // At the reference size one layout unit is one pixel, so the rectangles in layout units have
    // to equal those on screen exactly.
    if (screen == Vec2(1080, 1920)) {
        EXPECT_EQ(HudPrefab::topBarRect().min, topExpected.min);
        EXPECT_EQ(HudPrefab::bottomBarRect().max, bottomExpected.max);
    }
}

INSTANTIATE_TEST_SUITE_P(PortraitScreens, HudBars,
                         ::testing::Values(Vec2(1080, 1920), Vec2(1080, 2340), Vec2(1536, 2048),
                                           Vec2(390, 844)));

class RefusalLine : public ::testing::TestWithParam<Vec2> {};

// The line that refuses a price: inside the bottom bar (clear of the field's labels and of the edges)
// all through its shake, its text within its pill, in the hint's place for its moment and no longer,
// back where it began; a refusal during the moment starts it again.
TEST_P(RefusalLine, ShowsInTheBottomBarForItsMomentInTheHintsPlace) {
    const Vec2 screen = GetParam();
    World world;
    world.setViewportSize(screen);
    SceneNode& hud = HudPrefab::build(world);
    world.advance(0.05);
    RefusalToast* toast = hud.getComponent<PanelGame>()->refusalToast.get();
    ASSERT_NE(toast, nullptr);
    SceneNode& pill = *toast->panel;
    UIText& hint = *toast->hint;
    // Read before the first refusal, since the hint's alpha is 0 during the moment.
    const float hintAlpha = hint.color.a;
    const UIText& text = *pill.find("Text")->getComponent<UIText>();
    EXPECT_EQ(text.text, RefusalToast::text);
    // Compares the estimated width of the line with its rectangle, both in layout units, so the
    // answer does not depend on the screen.
    EXPECT_LE(TextMetrics::estimate().lineWidth(text.text, text.fontSize),
              pill.find("Text")->getComponent<UIRect>()->size.x);
    ScreenRect r;
    EXPECT_FALSE(toast->screenRect(r)) << "shown before any refusal";
    const Vec2 restAt = pill.getComponent<UIRect>()->anchoredPosition();

    const ScreenRect bar = HudPrefab::bottomBarOnScreen(screen);
    toast->show();
    bool moved = false;
    // Stops 0.05 s before the end, because adding up 1/60 s steps does not meet the end exactly.
    // The 0.1 s step after the loop then carries it past the end.
    for (float t = 0; t < RefusalToast::showSeconds - 0.05f; t += 1.0f / 60) {
        ASSERT_TRUE(toast->screenRect(r)) << "hidden " << t << " s into its moment";
        EXPECT_TRUE(r.min.x >= bar.min.x && r.max.x <= bar.max.x && r.min.y >= bar.min.y &&
                    r.max.y <= bar.max.y)
            << "out of the bottom bar " << t << " s into its moment at " << screen.x << "x" << screen.y;
        // The hint is hidden through its alpha and its node stays active, which leaves the node's
        // active state to the guide.
        EXPECT_EQ(hint.color.a, 0) << "the hint shows through";
        // Single frames of the shake may pass through the rest position, so one differing frame is
        // enough.
        moved = moved || pill.getComponent<UIRect>()->anchoredPosition() != restAt;
        world.frame(1.0f / 60);
    }
    EXPECT_TRUE(moved) << "it did not shake";
    world.advance(0.1);
    EXPECT_FALSE(toast->shown());
    EXPECT_EQ(hint.color.a, hintAlpha);
    EXPECT_TRUE(hint.node().activeSelf()) << "the refusal took the hint away";
    EXPECT_EQ(pill.getComponent<UIRect>()->anchoredPosition(), restAt);

    // A refusal during the moment starts it again; the guide's hiding the hint meanwhile stays.
    toast->show();
    world.advance(0.8f);
    hint.node().setActive(false);
    toast->show();
    world.advance(0.8f);
    // 1.6 s after the first refusal and 0.8 s after the second. With the 0.5 s that follow, this
    // holds only for a moment longer than 0.8 s and shorter than 1.3 s.
    EXPECT_TRUE(toast->shown()) << "a second refusal did not start the moment again";
    world.advance(0.5f);
    EXPECT_FALSE(toast->shown());
    EXPECT_FALSE(hint.node().activeSelf()) << "the refusal brought back a hint the guide took away";
    // The second refusal came while the alpha was already 0. Taking that as the hint's own value
    // would have left the hint invisible for good.
    EXPECT_EQ(hint.color.a, hintAlpha) << "a refusal within the moment lost the hint's colour";
}

INSTANTIATE_TEST_SUITE_P(Screens, RefusalLine,
                         ::testing::Values(Vec2(1080, 1920), Vec2(390, 844), Vec2(844, 390),
                                           Vec2(1536, 2048)));

// Goes depth first, a node before its children, and adds to the list without clearing it. Inactive
// nodes are included, so the tests also measure screens that are hidden at the start.
void collect(SceneNode& node, std::vector<SceneNode*>& out) {
    out.push_back(&node);
    for (const auto& c : node.children())
        collect(*c, out);
}

TEST(HudLook, ButtonsAreThumbSizedAndTextsReadable) {
    World world;
    SceneNode& hud = HudPrefab::build(world);
    std::vector<SceneNode*> nodes;
    collect(hud, nodes);
    int buttons = 0;
    for (SceneNode* n : nodes) {
        if (n->getComponent<UIButton>()) {
            ++buttons;
            // In layout units, not pixels: on a phone 390 pixels wide, at a scale of 390 / 1080,
            // 120 units come to about 43 pixels.
            const Vec2 size = n->getComponent<UIRect>()->size;
            EXPECT_GE(std::min(size.x, size.y), 120) << n->name();
        }
        if (const UIText* t = n->getComponent<UIText>()) {
            EXPECT_GE(t->fontSize, 40) << n->name();
        }
    }
    // Without this the test would also pass if no button had been found and nothing had been
    // measured.
    EXPECT_GE(buttons, 3);
}

} // namespace
} // namespace sk
