// The play driver's commands on small fixture worlds: what reaches the game's input and UI, and the
// answers it prints.

#include "app/headless/PlayDriver.h"

#include "engine/core/RecentLogSink.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/Camera.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TouchControl.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>

namespace sk {
namespace {

using Command = DriverScript::Command;

// Which frames saw a key pressed and held.
class KeyWatch : public Component {
  public:
    // One entry is added for each frame in which the state was seen, so the size of a list is a
    // number of frames.
    std::vector<uint64_t> pressedA, heldLeft;
    void update(float) override {
        if (world().input().wasPressed(Key::A))
            pressedA.push_back(world().time().frameCount);
        if (world().input().isHeld(Key::Left))
            heldLeft.push_back(world().time().frameCount);
    }
};

// With anchor and pivot both at zero, `at` places the button's own corner, and its centre lies at
// `at` + (100, 50). The click handler keeps a reference to `clicks`, so the counter must live as
// long as the button can be tapped.
SceneNode& addButton(World& world, SceneNode& parent, const std::string& name, Vec2 at, int& clicks) {
    SceneNode& b = world.createNode(name, &parent);
    auto& rect = b.addComponent<UIRect>();
    rect.size = {200, 100};
    rect.anchor = rect.pivot = {0, 0};
    rect.setAnchoredPosition(at);
    b.addComponent<UIButton>().onClick = [&clicks] { ++clicks; };
    return b;
}

// A game root with a HUD (a full-screen touch control, a panel with buttons), a key watcher, and a
// driver whose answers land in a temporary file.
struct Fixture {
    // The order of the members matters, since each is built from those above it: the nodes need
    // the world, and the driver needs the world, the services, the root, the log and the output
    // file. Keep the driver last.
    PlatformServices services;
    World world;
    SceneNode& root = world.createNode("Game");
    SceneNode& hud = world.createNode("HUD", &root);
    std::vector<std::pair<bool, Vec2>> touches;
    int nextClicks = 0, hiddenClicks = 0, coveredClicks = 0;
    KeyWatch& keys = root.addComponent<KeyWatch>();
    std::shared_ptr<RecentLogSink> log;
    std::FILE* out = std::tmpfile();
    // Each step the driver asks for is one world frame of a sixtieth of a second. 99 is the seed
    // that the `state` answer reports.
    PlayDriver driver{world, services, root, 99, log, [this] { world.frame(1.0f / 60); }, out};

    // A test that wants lines to be dropped passes a small capacity; the log is made before the
    // driver is handed it, because members are built in the order they are declared.
    explicit Fixture(size_t logLines = RecentLogSink::defaultCapacity)
        : log(std::make_shared<RecentLogSink>(logLines)) {
        // The store arrives after the driver was built, so the driver has to look it up in the
        // services at the time of a command, as the `prefs` answer does.
        services.store = std::make_unique<MemoryPrefStore>();
        hud.addComponent<Canvas>();
        SceneNode& touch = world.createNode("Touch", &hud);
        // The touch control fills the screen and is created before the panel, so it receives only
        // the touches that nothing above it takes.
        touch.addComponent<UIRect>().stretch = true;
        auto& control = touch.addComponent<TouchControl>();
        control.onTouchDown = [this](Vec2 p) { touches.push_back({true, p}); };
        control.onTouchUp = [this](Vec2 p) { touches.push_back({false, p}); };
        SceneNode& panel = world.createNode("Panel", &hud);
        panel.addComponent<UIRect>().stretch = true;
        addButton(world, panel, "Next", {100, 100}, nextClicks);
        addButton(world, panel, "Hidden", {400, 100}, hiddenClicks).setActive(false);
        addButton(world, panel, "Covered", {700, 100}, coveredClicks);
        // A panel drawn later that takes touches, lying over the last button.
        SceneNode& cover = world.createNode("Cover", &panel);
        // The cover spans x 650 to 950 and y 0 to 300. That takes in the centre of Covered at
        // (800, 150) but leaves those of Next at (200, 150) and Hidden at (500, 150) free.
        auto& rect = cover.addComponent<UIRect>();
        rect.size = {300, 300};
        rect.anchor = rect.pivot = {0, 0};
        rect.setAnchoredPosition({650, 0});
        cover.addComponent<UIImage>().blocksTouches = true;
        // A node with a rect but no button, for the path that exists and still cannot be tapped.
        SceneNode& label = world.createNode("Label", &panel);
        label.addComponent<UIRect>();
        // This frame counts in the world's time, so every test starts at 1/60 second and not at
        // zero.
        world.frame(1.0f / 60);
    }
    ~Fixture() { std::fclose(out); }

    // An empty result means the run goes on, and a number is the exit code that ends it. -1 stands
    // for a line that gave no command, so it cannot be mistaken for the 0 or 2 the driver returns
    // here.
    std::optional<int> run(const std::string& line) {
        std::optional<Command> c;
        std::string error;
        EXPECT_TRUE(DriverScript::parseLine(line, 1, world.viewportSize(), c, error)) << error;
        return c ? driver.run(*c) : std::optional<int>(-1);
    }
    // The lines printed so far.
    std::vector<std::string> printed() const {
        // The driver writes to the same stream that is read here. C requires a flush or a seek
        // between writing and reading, and the seek to the end afterwards puts the next answer
        // behind the earlier ones.
        std::fflush(out);
        std::rewind(out);
        std::vector<std::string> lines;
        // fgets stops at a full buffer, so an answer of 65535 characters or more would come back
        // as two lines.
        char buf[65536];
        while (std::fgets(buf, sizeof buf, out)) {
            std::string l(buf);
            if (!l.empty() && l.back() == '\n')
                l.pop_back();
            lines.push_back(l);
        }
        std::fseek(out, 0, SEEK_END);
        return lines;
    }
};

TEST(PlayDriver, TapPointsCountFromTheTopLeftAndTouchDownThenUpInTheNextFrame) {
    Fixture f;
    const uint64_t before = f.world.time().frameCount;
    EXPECT_EQ(f.run("tap 100 200"), std::nullopt);
    // One frame carries the touch down and the next carries it up. Both report y as 1920 - 200 =
    // 1720, because the UI counts from the bottom.
    EXPECT_EQ(f.world.time().frameCount, before + 2);
    ASSERT_EQ(f.touches.size(), 2u);
    EXPECT_TRUE(f.touches[0].first);
    EXPECT_FALSE(f.touches[1].first);
    for (const auto& [down, p] : f.touches)
        EXPECT_EQ(p, Vec2(100, 1920 - 200)) << (down ? "down" : "up");
}

TEST(PlayDriver, KeysArePressedForOneFrameAndHeldForTheirFrames) {
    Fixture f;
    f.run("key A");
    f.run("hold Left 0.25");
    // The wait gives a key that was not let go 30 more frames to show up in the counts.
    f.run("wait 0.5");
    EXPECT_EQ(f.keys.pressedA.size(), 1u);
    EXPECT_EQ(f.keys.heldLeft.size(), 15u);
}

TEST(PlayDriver, ButtonsAreTappedThroughTheUIAtTheirCentre) {
    Fixture f;
    EXPECT_EQ(f.run("tap button Panel/Next"), std::nullopt);
    EXPECT_EQ(f.nextClicks, 1);
    EXPECT_TRUE(f.touches.empty()) << "the button took the touch, not the control below";

    // Hidden: reported, nothing tapped, the run goes on.
    EXPECT_EQ(f.run("tap button Panel/Hidden"), std::nullopt);
    // An empty result with no click: a hidden button is a state the game can be in, so it does not
    // end the run as a wrong path does.
    EXPECT_EQ(f.hiddenClicks, 0);
    // Covered: the touch takes the player's path, and what lies on top gets it.
    EXPECT_EQ(f.run("tap button Panel/Covered"), std::nullopt);
    EXPECT_EQ(f.coveredClicks, 0);

    // Paths that name no button are mistakes in the commands.
    EXPECT_EQ(f.run("tap button Panel/Missing"), 2);
    // Label exists but has no button, and gets the same exit code 2 as a node that is not there.
    EXPECT_EQ(f.run("tap button Panel/Label"), 2);
    EXPECT_EQ(f.nextClicks, 1);
}

TEST(PlayDriver, AnswersAreOneJsonLineEach) {
    Fixture f;
    f.services.store->setInt("n", 3);
    // The line break in the value must be printed as an escape, or the answer would take up two
    // lines.
    f.services.store->setString("t", "a\nb");
    f.run("wait 1");
    f.log->write("first");
    // 0xff is never valid in UTF-8. The answer must still be JSON that parses, whatever stands in
    // for that byte.
    f.log->write(std::string("bytes \xff here"));
    f.run("state");
    f.run("prefs");
    f.run("log");
    f.run("log");
    const auto lines = f.printed();
    ASSERT_EQ(lines.size(), 4u);
    const auto state = nlohmann::json::parse(lines[0]);
    EXPECT_NEAR(state["time"].get<double>(), 61 / 60.0, 1e-4) << "the fixture's own frame and a second";
    EXPECT_EQ(state["seed"], 99u);
    EXPECT_EQ(lines[1], R"({"n":3,"t":"a\nb"})");
    const auto log = nlohmann::json::parse(lines[2]);
    ASSERT_EQ(log["log"].size(), 2u);
    EXPECT_EQ(log["log"][0], "first");
    EXPECT_EQ(log["dropped"], 0);
    // The `log` before this one took the lines away, so nothing is left and nothing counts as
    // dropped.
    EXPECT_EQ(lines[3], R"({"log":[],"dropped":0})");
}

TEST(PlayDriver, LogKeepsTheLatestLinesAndCountsThoseLetGoSinceTheLastLog) {
    Fixture f(3);
    for (int i = 1; i <= 5; ++i)
        f.log->write("line " + std::to_string(i));
    f.run("log");
    f.log->write("line 6");
    f.run("log");
    f.run("log");
    const auto lines = f.printed();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"log":["line 3","line 4","line 5"],"dropped":2})");
    EXPECT_EQ(lines[1], R"({"log":["line 6"],"dropped":0})") << "the count starts again at each log";
    EXPECT_EQ(lines[2], R"({"log":[],"dropped":0})");
}

TEST(PlayDriver, AStopCheckEndsAWaitAndTheRunAsQuit) {
    Fixture f;
    const uint64_t before = f.world.time().frameCount;
    // A window closed after ten frames.
    f.driver.setStopCheck([&] { return f.world.time().frameCount >= before + 10; });
    std::string error;
    // The wait asks for 300 frames, so stopping after ten shows that the check is made between
    // frames and not only between commands.
    const auto script = DriverScript::parse("wait 5\nstate\n", std::nullopt, error);
    ASSERT_TRUE(script) << error;
    // Being stopped ends with the same exit code as `quit`, not as an error.
    EXPECT_EQ(f.driver.runScript(*script), 0);
    EXPECT_EQ(f.world.time().frameCount, before + 10);
    EXPECT_TRUE(f.printed().empty()) << "nothing after the stop ran";
}

// Where a tap on a game object lands: the centre of its volume as the main camera sees it.
TEST(GameProbe, AimsAtTheScreenProjectionOfAVolumesCentre) {
    World world;
    SceneNode& cameraNode = world.createNode("Camera");
    cameraNode.addComponent<Camera>();
    GameProbe probe(world, nullptr);
    struct Case {
        const char* name;
        Vec3 at;
        bool active;
        TapAim::Status status;
    };
    // The camera stands at the origin and looks along +z. The hidden case uses the same place as
    // the first, so only its being inactive can change the result.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, true, TapAim::Status::Aimed},
        {"hidden", {0, 0, 10}, false, TapAim::Status::Hidden},
        {"behind", {0, 0, -10}, true, TapAim::Status::OffScreen},
        {"far to the side", {100, 0, 10}, true, TapAim::Status::OffScreen},
    };
    for (const Case& c : cases) {
        SceneNode& n = world.createNode(c.name);
        n.setPosition(c.at);
        n.setActive(c.active);
        auto& box = n.addComponent<BoxVolume>();
        const TapAim aim = probe.aimAt(&box, c.name);
        EXPECT_EQ(aim.status, c.status) << c.name << ": " << aim.why;
        if (c.status == TapAim::Status::Aimed) {
            // A centre straight ahead lands in the middle of the 1080 x 1920 screen, at (540,
            // 960).
            EXPECT_NEAR(aim.point.x, 540, 0.01) << c.name;
            EXPECT_NEAR(aim.point.y, 960, 0.01) << c.name;
        } else {
            // The reason must name the target, since it is all that the user gets to read when
            // there is no point to tap.
            EXPECT_NE(aim.why.find(c.name), std::string::npos) << aim.why;
        }
    }
    // No volume at all is reported like a hidden one, so callers may pass the result of a failed
    // search.
    EXPECT_EQ(probe.aimAt(nullptr, "nothing").status, TapAim::Status::Hidden);
}

} // namespace
} // namespace sk
