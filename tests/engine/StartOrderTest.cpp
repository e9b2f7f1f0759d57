/*
 * Checks when and in which order components get their onStart: by creation order among those that
 * are ready, not by tree order or by the order in which they were switched on. A case is a script
 * played on a StartArrangement, which makes named nodes and components and runs frames. Starting
 * components append their names to one shared log and frame() closes a frame with a bar, so the
 * expected string shows both the order and the frame of each start.
 */
#include "engine/core/Component.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace sk {
namespace {

// Notes its name in a shared log when it starts, then runs what the case gave it.
struct StartNote : Component {
    std::string* log = nullptr;
    std::string name;
    std::function<void()> then;
    // The name is logged before the extra action runs, so whatever that action starts by running a
    // frame appears after it.
    void onStart() override {
        *log += name + " ";
        if (then)
            then();
    }
};

// Components made in a known order on nodes of a small tree, and the log of their starts by frame.
struct StartArrangement {
    World world;
    std::string log;
    std::map<std::string, SceneNode*> nodes;
    std::map<std::string, StartNote*> notes;

    SceneNode& node(const std::string& name, const std::string& parent = "", bool active = true) {
        // A parent has to be made before its children, since at() throws for an unknown name.
        SceneNode& n = world.createNode(name, parent.empty() ? nullptr : nodes.at(parent));
        n.setActive(active);
        nodes[name] = &n;
        return n;
    }
    StartNote& note(const std::string& name, const std::string& on, bool enabled = true) {
        auto& c = nodes.at(on)->addComponent<StartNote>();
        c.log = &log;
        c.name = name;
        // Switched off straight after creation, before a frame can run, so a disabled component
        // has not started yet and waits.
        c.setEnabled(enabled);
        notes[name] = &c;
        return c;
    }
    void frame() {
        world.frame(1.0f / 60);
        // The bar comes after the starts of its frame: in "B E | | " the second frame started
        // nothing.
        log += "| ";
    }
};

struct StartCase {
    const char* what;
    std::function<void(StartArrangement&)> play;
    const char* expected;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.what;
}

struct StartOrderTest : ::testing::TestWithParam<StartCase> {};

TEST_P(StartOrderTest, ComponentsStartInCreationOrderWhenTheyFirstRun) {
    StartArrangement a;
    GetParam().play(a);
    EXPECT_EQ(a.log, GetParam().expected);
}

const StartCase startCases[] = {
    {"activated and enabled in another order than made, across frames",
     [](StartArrangement& a) {
         a.node("off1", "", false);
         a.node("on");
         a.node("off2", "", false);
         a.note("A", "off1");
         a.note("B", "on");
         a.note("C", "on", false);
         a.note("D", "off2");
         a.note("E", "on");
         a.frame();
         a.frame();
         // The waking order here is D, C, A, but the log has to show A C D, the order in which
         // they were made.
         a.nodes["off2"]->setActive(true);
         a.notes["C"]->setEnabled(true);
         a.nodes["off1"]->setActive(true);
         a.frame();
         a.frame();
     },
     "B E | | A C D | | "},
    {"a subtree woken by its top node starts in creation order, not tree order",
     [](StartArrangement& a) {
         a.node("top", "", false);
         a.node("first", "top");
         a.node("second", "top");
         a.node("deep", "first");
         // Walking the tree from the top would give C D B A; the notes are made in another order
         // on purpose, so that A B C D can only come from creation order.
         a.note("A", "second");
         a.note("B", "deep");
         a.note("C", "top");
         a.note("D", "first");
         a.frame();
         a.nodes["top"]->setActive(true);
         a.frame();
     },
     "| A B C D | "},
    {"switched on and off again between passes, then on a later frame",
     [](StartArrangement& a) {
         a.node("n", "", false);
         a.node("m");
         a.note("A", "n");
         a.note("B", "m", false);
         a.frame();
         a.nodes["n"]->setActive(true);
         a.notes["B"]->setEnabled(true);
         // Both are on for a moment but off again before the next frame looks, so the second and
         // third frames stay empty.
         a.nodes["n"]->setActive(false);
         a.notes["B"]->setEnabled(false);
         a.frame();
         a.frame();
         a.notes["B"]->setEnabled(true);
         a.frame();
         a.nodes["n"]->setActive(true);
         a.frame();
     },
     "| | | B | A | "},
    {"an onStart waking a later one starts it in the same pass, an earlier one in the next",
     [](StartArrangement& a) {
         a.node("early", "", false);
         a.node("on");
         a.node("late", "", false);
         a.note("W", "early");
         // Z was made after X, so the running pass still reaches it. W was made before X, so the
         // pass is already beyond it and a further pass takes it, still within the same frame: X Y
         // Z, then W.
         a.note("X", "on").then = [&a] {
             a.nodes["late"]->setActive(true);
             a.nodes["early"]->setActive(true);
         };
         a.note("Y", "on");
         a.note("Z", "late");
         a.frame();
         a.frame();
     },
     "X Y Z W | | "},
    {"an onStart enabling one, making one and disabling a later one",
     [](StartArrangement& a) {
         a.node("on");
         a.note("P", "on", false);
         // The first pass gives Q and R and skips S, which is off by the time it is reached. P and
         // New follow in a second pass in creation order, and S waits for the next frame.
         a.note("Q", "on").then = [&a] {
             a.notes["P"]->setEnabled(true);
             a.notes["S"]->setEnabled(false);
             a.note("New", "on");
         };
         a.note("R", "on");
         a.note("S", "on");
         a.frame();
         a.notes["S"]->setEnabled(true);
         a.frame();
     },
     "Q R P New | S | "},
    {"one destroyed while it waits, one whose node moves under an active parent",
     [](StartArrangement& a) {
         a.node("off", "", false);
         a.node("on");
         a.node("moved", "off");
         a.note("A", "off");
         a.note("B", "moved");
         a.note("C", "on");
         a.frame();
         // This destroys the component and not its node, so nothing is left to start when "off"
         // becomes active later.
         a.world.destroy(*a.notes["A"]);
         a.nodes["moved"]->setParent(a.nodes["on"]);
         a.frame();
         a.nodes["off"]->setActive(true);
         a.frame();
     },
     "C | B | | "},
    {"a frame run from inside an onStart takes only what was made since",
     [](StartArrangement& a) {
         a.node("on");
         a.node("off", "", false);
         a.note("P", "on", false);
         a.note("W", "off");
         a.note("X", "on").then = [&a] {
             a.notes["P"]->setEnabled(true);
             a.nodes["off"]->setActive(true);
             a.note("New", "on");
             // Called on the world directly, so the inner frame leaves no bar. It starts New
             // alone; Y then follows from the interrupted pass, and P and W come in the pass after
             // it.
             a.world.frame(1.0f / 60);
         };
         a.note("Y", "on");
         a.frame();
     },
     "X New Y P W | "},
    {"a component waiting many frames on a quiet world starts the frame it is woken",
     [](StartArrangement& a) {
         a.node("off", "", false);
         a.node("on");
         a.note("A", "off");
         // The fillers also wait on inactive nodes, so A has to be found among many waiting
         // components that do not start.
         for (int i = 0; i < 30; ++i) {
             const std::string n = std::to_string(i);
             a.node("filler" + n, "", false);
             a.note("F" + n, "filler" + n);
         }
         a.note("B", "on");
         // These frames write no bar; B starts in the first of them and the bar after it comes
         // from the frame() call below.
         for (int i = 0; i < 20; ++i)
             a.world.frame(1.0f / 60);
         a.frame();
         a.nodes["off"]->setActive(true);
         a.frame();
     },
     "B | A | "},
};

INSTANTIATE_TEST_SUITE_P(Arrangements, StartOrderTest, ::testing::ValuesIn(startCases));

} // namespace
} // namespace sk
