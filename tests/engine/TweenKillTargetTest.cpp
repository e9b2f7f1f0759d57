/*
 * Checks that killing tweens by target, a node or a material, stops exactly those that belong to
 * it, at any nesting depth the cases build, and leaves the others running or completed. A case
 * arranges named tweens, the world runs for a tenth of a second, the kill is made, and the state
 * of every named tween is compared with one expected string. A further long step then shows that
 * what was killed stays so.
 */
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/scene/Material.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace sk {
namespace {

// A world with the node whose tweens are killed, another node, and named tweens to look at afterwards.
struct KillArrangement {
    ScopedLogCapture log;
    World world;
    // Made from the world above, so the world has to stay declared before the nodes.
    SceneNode& node = world.createNode("node");
    SceneNode& other = world.createNode("other");
    MaterialPtr material = makeMaterial(Rgba(1), "killed");
    MaterialPtr otherMaterial = makeMaterial(Rgba(1), "kept");
    std::map<std::string, TweenPtr> tweens;

    TweenPtr name(const std::string& n, TweenPtr t) {
        // The map shares ownership, so a tween can still be asked for its state after it has been
        // stopped or has finished.
        tweens[n] = t;
        return t;
    }
    // A separate overload keeps the sequence type, so the result can be used directly for append
    // and the like.
    TweenSequencePtr name(const std::string& n, TweenSequencePtr s) {
        tweens[n] = s;
        return s;
    }
    // Each named tween as it stands: running ("run"), stopped without completing ("killed"), or
    // completed ("done"), in name order.
    std::string states() const {
        std::string out;
        // Activity is asked first: a tween that is neither active nor complete counts as killed.
        // The map sorts by name, so the expected strings are alphabetical and not in order of
        // creation.
        for (const auto& [n, t] : tweens)
            out += n + (t->isActive() ? ":run " : t->isComplete() ? ":done " : ":killed ");
        return out;
    }
};

struct KillCase {
    const char* what;
    // Chooses which killTarget is called: the one for the material or the one for the node.
    bool byMaterial;
    std::function<void(KillArrangement&)> arrange;
    const char* expected;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.what;
}

struct TweenKillTargetTest : ::testing::TestWithParam<KillCase> {};

TEST_P(TweenKillTargetTest, StopsExactlyTheTweensOfTheTarget) {
    const KillCase& c = GetParam();
    KillArrangement a;
    c.arrange(a);
    // Everything has started running before the kill.
    a.world.advance(0.1);
    if (c.byMaterial)
        a.world.tweens().killTarget(*a.material);
    else
        a.world.tweens().killTarget(a.node);
    EXPECT_EQ(a.states(), c.expected);
    // What was killed stays killed: no later step revives or completes it.
    std::map<std::string, bool> killed;
    // Noted before the long step, because tweens that are still running may well complete in it
    // and must not be judged.
    for (const auto& [n, t] : a.tweens)
        killed[n] = !t->isActive() && !t->isComplete();
    // Ten seconds outlast even the tween with a delay of 3 and a length of 1, so one that was
    // still alive would have completed by now.
    a.world.advance(10);
    for (const auto& [n, t] : a.tweens)
        if (killed[n]) {
            EXPECT_TRUE(!t->isActive() && !t->isComplete()) << n;
        }
}

const KillCase killCases[] = {
    {"a tween on the node and one on another node", false,
     [](KillArrangement& a) {
         a.name("on", Tweens::moveX(a.node, 5, 1));
         a.name("other", Tweens::moveX(a.other, 5, 1));
         // This one changes nothing on the node; it belongs to it just through the first argument,
         // and that is enough to be killed.
         a.name("value", Tweens::value(
                             a.node, [] { return 0.0f; }, [](float) {}, 1, 1));
     },
     "on:killed other:run value:killed "},
    {"several tweens on the node, one waiting for its delay", false,
     [](KillArrangement& a) {
         a.name("a", Tweens::moveX(a.node, 5, 1));
         a.name("b", Tweens::scale(a.node, 2.0f, 1));
         // After 0.1 of 3 seconds it is still waiting, and it has to be stopped all the same.
         a.name("c", Tweens::moveY(a.node, 5, 1))->setDelay(3);
     },
     "a:killed b:killed c:killed "},
    {"nested in a sequence owned by another node", false,
     [](KillArrangement& a) {
         // The sequence belongs to the other node, so it loses the steps on the killed node and
         // goes on with the rest.
         auto seq = a.name("seq", Tweens::sequence(a.other));
         seq->append(a.name("onNode", Tweens::moveX(a.node, 5, 1)));
         seq->append(a.name("onOther", Tweens::moveX(a.other, 5, 1)));
         seq->insert(0, a.name("later", Tweens::moveY(a.node, 5, 1)));
     },
     "later:killed onNode:killed onOther:run seq:run "},
    {"a sequence owned by the node with steps on other nodes", false,
     [](KillArrangement& a) {
         auto seq = a.name("seq", Tweens::sequence(a.node));
         // Both steps move the other node, yet they go with their sequence: the owner's kill takes
         // in what is nested.
         seq->append(a.name("first", Tweens::moveX(a.other, 5, 1)));
         seq->append(a.name("second", Tweens::moveY(a.other, 5, 1)));
         // Fails the test if it is reached, which the ten second step after the kill would do if
         // the sequence were still running.
         seq->appendCallback([] { ADD_FAILURE() << "a killed sequence called back"; });
     },
     "first:killed second:killed seq:killed "},
    {"two levels of nesting, the tween on the node innermost", false,
     [](KillArrangement& a) {
         auto outer = a.name("outer", Tweens::sequence(a.other));
         auto inner = a.name("inner", Tweens::sequence(a.other));
         // The kill has to reach through two sequences that both stay running; only this step and
         // "after" are on the node.
         inner->append(a.name("deep", Tweens::moveX(a.node, 5, 1)));
         inner->append(a.name("deepOther", Tweens::moveX(a.other, 5, 1)));
         outer->append(inner);
         outer->append(a.name("after", Tweens::moveY(a.node, 5, 1)));
     },
     "after:killed deep:killed deepOther:run inner:run outer:run "},
    {"a sequence owned by the node nested in one owned elsewhere", false,
     [](KillArrangement& a) {
         auto outer = a.name("outer", Tweens::sequence(a.other));
         // The kill stops here in the middle: inner goes with its step, while outer above it keeps
         // running with outerStep.
         auto inner = a.name("inner", Tweens::sequence(a.node));
         inner->append(a.name("innerStep", Tweens::moveX(a.other, 5, 1)));
         outer->append(inner);
         outer->append(a.name("outerStep", Tweens::moveY(a.other, 5, 1)));
     },
     "inner:killed innerStep:killed outer:run outerStep:run "},
    {"finished ones stay completed", false,
     [](KillArrangement& a) {
         // Lasts 0.05 seconds, so it is complete within the 0.1 run before the kill and must not
         // turn into a killed one.
         a.name("done", Tweens::moveX(a.node, 5, 0.05f));
         auto seq = a.name("seq", Tweens::sequence(a.other));
         seq->append(a.name("doneNested", Tweens::moveY(a.node, 5, 0.05f)));
         // Begins once the 0.05 second step before it is over, so it is under way when the kill
         // comes, while the sequence around it keeps running.
         seq->append(a.name("running", Tweens::moveY(a.node, 6, 1)));
     },
     "done:done doneNested:done running:killed seq:run "},
    {"ones added during a completion", false,
     [](KillArrangement& a) {
         auto first = a.name("first", Tweens::moveX(a.other, 5, 0.05f));
         // Runs inside the 0.1 second step, at 0.05, so these tweens join while the manager is
         // stepping and still have to be found by the kill.
         first->onComplete([&a] {
             a.name("added", Tweens::moveX(a.node, 9, 1));
             a.name("addedSeq", Tweens::sequence(a.node))->appendInterval(1);
             a.name("addedElsewhere", Tweens::moveY(a.other, 9, 1));
         });
     },
     "added:killed addedElsewhere:run addedSeq:killed first:done "},
    {"one made on the node but never handed to the manager", false,
     [](KillArrangement& a) {
         auto loose = std::make_shared<Tween>(1.0f);
         // Setting a target does not register the tween; the kill finds what the manager runs, so
         // this one stays active.
         loose->setTarget(&a.node);
         a.name("loose", loose);
         a.name("managed", Tweens::moveX(a.node, 5, 1));
     },
     // Not run by the manager, so not its to stop.
     "loose:run managed:killed "},
    {"colour tweens of the material, nested ones included", true,
     [](KillArrangement& a) {
         a.name("colour", Tweens::color(a.other, a.material, Rgba(0), 1));
         a.name("otherColour", Tweens::color(a.other, a.otherMaterial, Rgba(0), 1));
         a.name("move", Tweens::moveX(a.other, 5, 1));
         auto seq = a.name("seq", Tweens::sequence(a.other));
         auto inner = a.name("inner", Tweens::sequence(a.node));
         // Both the tween and the sequence around it are on the node, but the kill is by material:
         // the colour tween stops and its sequence runs on.
         inner->append(a.name("deepColour", Tweens::color(a.node, a.material, Rgba(0.5f), 1)));
         seq->append(inner);
         seq->append(a.name("laterColour", Tweens::color(a.other, a.material, Rgba(0.2f), 1)));
     },
     "colour:killed deepColour:killed inner:run laterColour:killed move:run otherColour:run seq:run "},
    {"a material kill leaves the node's other tweens", true,
     [](KillArrangement& a) {
         a.name("colour", Tweens::color(a.node, a.material, Rgba(0), 1));
         a.name("move", Tweens::moveX(a.node, 5, 1));
         // Complete before the kill, so it keeps its state although it is on the killed material.
         a.name("done", Tweens::color(a.node, a.material, Rgba(0), 0.05f));
     },
     "colour:killed done:done move:run "},
};

INSTANTIATE_TEST_SUITE_P(Arrangements, TweenKillTargetTest, ::testing::ValuesIn(killCases));

} // namespace
} // namespace sk
