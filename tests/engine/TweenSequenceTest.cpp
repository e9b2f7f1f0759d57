/*
 * Tests tween sequences: timelines that run nested tweens, pauses and callbacks as one unit. The
 * fixture supplies a World, some nodes and note(), which builds callbacks that log a name and the
 * time, so the tests can compare both order and moment. A sequence has an owner node and stops
 * with it, while a nested tween's own target may vanish without stopping the rest. Steps must be
 * added before the sequence starts. Expected positions halfway through a tween are 0.75 of the
 * distance, as out-quad gives 1 - 0.5 * 0.5.
 */
#include "engine/tween/TweenSequence.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

// The length of one normal step, used both to advance by a single frame and as the tolerance for
// callbacks that fall between frames.
constexpr double frame = 1.0 / 60;

struct TweenSequenceTest : ::testing::Test {
    ScopedLogCapture log;
    World world;
    // The nodes are made in member initialisers, so world has to be declared above them.
    SceneNode& node = world.createNode("node");
    SceneNode& other = world.createNode("other");
    // Owns the sequences of tests that are not about owners.
    SceneNode& keeper = world.createNode("keeper");
    std::string events;
    std::vector<double> times;

    // A callback that notes its name and the time it ran.
    Tween::Callback note(std::string name) {
        // name is captured by value because the parameter is gone when the callback runs. The
        // fixture is reached through this, so callbacks must not outlive the test.
        return [this, name] {
            events += name;
            times.push_back(world.time().time);
        };
    }
};

TEST_F(TweenSequenceTest, AppendedStepsRunOneAfterAnother) {
    auto seq = Tweens::sequence(keeper);
    seq->append(Tweens::moveX(node, 10, 1))
        .appendInterval(0.5f)
        .appendCallback(note("a"))
        .append(Tweens::move(node, Vec3(10, 8, 0), 1));
    seq->onComplete(note("done"));
    // 1 s of movement, 0.5 s of pause and another 1 s of movement; the callback takes no time.
    EXPECT_FLOAT_EQ(seq->duration(), 2.5f);
    // Linear timeline, out-quad inside each tween.
    world.advance(0.5);
    // Halfway through the first move: 10 * 0.75 = 7.5.
    EXPECT_NEAR(node.position().x, 7.5f, 1e-4);
    world.advance(0.75);
    // At 1.25 s the timeline is inside the pause, and the node rests at the exact end value.
    EXPECT_EQ(node.position(), Vec3(10, 0, 0));
    EXPECT_EQ(events, "");
    world.advance(0.25);
    EXPECT_EQ(events, "a");
    // The second move started from where the first ended, not from where the node was at first.
    world.advance(0.5);
    EXPECT_NEAR(node.position().x, 10, 1e-4);
    // At 2 s the second move is halfway: 8 * 0.75 = 6 in y, with x unchanged at 10.
    EXPECT_NEAR(node.position().y, 6, 1e-4);
    world.advance(0.5);
    EXPECT_EQ(events, "adone");
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 1.5, 1e-4);
    EXPECT_NEAR(times[1], 2.5, 1e-4);
    EXPECT_EQ(node.position(), Vec3(10, 8, 0));
    EXPECT_TRUE(seq->isComplete());
}

TEST_F(TweenSequenceTest, InsertedStepsKeepTheirPlaceAndCanLengthenTheTimeline) {
    auto seq = Tweens::sequence(keeper);
    seq->append(Tweens::moveX(node, 4, 1));
    // Starts at 0.5 s and lasts 1 s, so it overlaps the first move and pushes the end of the
    // timeline from 1 s to 1.5 s.
    seq->insert(0.5f, Tweens::moveX(other, 2, 1));
    seq->insertCallback(0.25f, note("b"));
    seq->appendCallback(note("end"));
    seq->onComplete(note("done"));
    EXPECT_FLOAT_EQ(seq->duration(), 1.5f);
    world.advance(0.5);
    EXPECT_NEAR(other.position().x, 0, 1e-4);
    world.advance(0.5);
    EXPECT_EQ(node.position().x, 4);
    // At 1 s the inserted move is halfway: 2 * 0.75 = 1.5.
    EXPECT_NEAR(other.position().x, 1.5f, 1e-4);
    world.advance(0.5);
    EXPECT_EQ(other.position().x, 2);
    // The callback appended when the timeline was 1.5 s long runs then, just before the completion.
    EXPECT_EQ(events, "benddone");
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.25, frame);
    EXPECT_NEAR(times[1], 1.5, 1e-4);
}

TEST_F(TweenSequenceTest, CallbacksPassedInOneFrameRunInTimeOrderOnce) {
    auto seq = Tweens::sequence(keeper);
    seq->insertCallback(0.2f, note("c"));
    seq->insertCallback(0.1f, note("a"));
    // Shares its time with the callback named a, and equal times run in the order they were added.
    seq->insertCallback(0.1f, note("b"));
    seq->insertCallback(0, note("0"));
    // Goes to the current end of the timeline, which the callback at 0.2 s has set, so it runs
    // after c.
    seq->appendCallback(note("d"));
    seq->appendInterval(0.5f);
    // frame takes the whole 0.25 s in one step, where advance would split it. All five callbacks
    // are passed at once and must be sorted by time.
    world.frame(0.25f);
    EXPECT_EQ(events, "0abcd");
    world.advance(1);
    EXPECT_EQ(events, "0abcd");
    EXPECT_FALSE(seq->isActive());
}

TEST_F(TweenSequenceTest, IntervalAndCallbackAloneAreATimer) {
    auto seq = Tweens::sequence(keeper);
    seq->appendInterval(0.3f).appendCallback(note("shown"));
    world.advance(0.28);
    EXPECT_EQ(events, "");
    world.advance(0.02);
    EXPECT_EQ(events, "shown");
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times[0], 0.3, 1e-4);
    // A sequence with nothing in it completes in its first frame.
    Tweens::sequence(keeper)->onComplete(note("empty"));
    // The handle to the empty sequence was not kept, and it completes all the same.
    world.advance(frame);
    EXPECT_EQ(events, "shownempty");
}

TEST_F(TweenSequenceTest, DelaysOfTheSequenceAndOfNestedTweens) {
    auto seq = Tweens::sequence(keeper);
    // The nested tween's delay is part of its place: the callback after it runs at 0.3 + 0.5.
    auto move = Tweens::moveX(node, 10, 0.5f);
    move->setDelay(0.3f);
    seq->append(move).appendCallback(note("after"));
    seq->setDelay(0.4f);
    world.advance(0.5);
    // Moved while the sequence still waits: the nested move starts from here when it begins.
    node.setPosition(Vec3(6, 0, 0));
    world.advance(0.2);
    EXPECT_NEAR(node.position().x, 6, 1e-4);
    // 0.95 s is halfway through the move, which started from 6: 6 + 4 * 0.75 = 9.
    world.advance(0.25);
    EXPECT_NEAR(node.position().x, 6 + 4 * 0.75f, 1e-4);
    world.advance(0.25);
    EXPECT_EQ(events, "after");
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times[0], 1.2, 1e-4);
    EXPECT_EQ(node.position().x, 10);
}

TEST_F(TweenSequenceTest, KillingTheSequenceStopsEverythingInIt) {
    int nestedCompletions = 0;
    auto seq = Tweens::sequence(keeper);
    auto move = Tweens::moveX(node, 10, 1);
    move->onComplete([&] { ++nestedCompletions; });
    seq->append(move).appendCallback(note("a"));
    seq->onComplete(note("done"));
    world.advance(0.5);
    const float stoppedAt = node.position().x;
    // A plain kill completes nothing: the node stays where it is, and neither the nested nor the
    // outer completion callback runs.
    seq->kill();
    EXPECT_FALSE(move->isActive());
    world.advance(1);
    EXPECT_EQ(events, "");
    EXPECT_EQ(nestedCompletions, 0);
    EXPECT_EQ(node.position().x, stoppedAt);
    EXPECT_EQ(world.tweens().activeCount(), 0u);
}

TEST_F(TweenSequenceTest, KillTargetKillsOnlyASequenceThatBelongsToTheNode) {
    // Owned by the node: killing the node's tweens ends the whole sequence.
    auto owned = Tweens::sequence(node);
    owned->append(Tweens::moveX(node, 10, 1)).append(Tweens::moveY(other, 5, 1)).appendCallback(note("o"));
    owned->onComplete(note("O"));
    // Not owned: only its tween on the node stops, the rest runs and it completes.
    auto loose = Tweens::sequence(keeper);
    loose->append(Tweens::moveZ(node, 10, 1)).append(Tweens::moveZ(other, 5, 1)).appendCallback(note("l"));
    loose->onComplete(note("L"));
    world.advance(0.5);
    const Vec3 stoppedAt = node.position();
    world.tweens().killTarget(node);
    EXPECT_FALSE(owned->isActive());
    EXPECT_TRUE(loose->isActive());
    // Only the loose sequence is counted; tweens nested in it do not count separately.
    EXPECT_EQ(world.tweens().activeCount(), 1u);
    world.advance(2);
    EXPECT_EQ(events, "lL");
    ASSERT_FALSE(times.empty());
    // The killed tween keeps its 1 s place on the timeline, so the second move still starts at 1 s
    // and the callback comes at 2 s.
    EXPECT_NEAR(times[0], 2, 1e-4);
    EXPECT_EQ(node.position(), stoppedAt);
    // y is still 0 because the owned sequence ended before its second move began.
    EXPECT_EQ(other.position(), Vec3(0, 0, 5));
}

TEST_F(TweenSequenceTest, DestroyingANestedTweensNodeOrTheSequencesNode) {
    SceneNode& walker = world.createNode("walker");
    SceneNode& owner = world.createNode("owner");
    auto loose = Tweens::sequence(keeper);
    loose->append(Tweens::movePath(walker, {{0, 0, 5}, {5, 0, 5}}, 1)).appendCallback(note("l"));
    auto owned = Tweens::sequence(owner);
    owned->appendInterval(1).appendCallback(note("o"));
    world.advance(0.5);
    world.destroy(walker);
    world.destroy(owner);
    // Marking the owner is enough; the sequence is inactive before the frame that deletes the
    // node.
    EXPECT_FALSE(owned->isActive());
    world.advance(1);
    // The path tween lost its node, yet the loose sequence ran on to its callback. The owned one
    // stayed silent.
    EXPECT_EQ(events, "l");
}

// A sequence used as a timer: a 0.3 s pause then a call into its owner, whose end comes first.
TEST_F(TweenSequenceTest, ATimerWhoseOwnerIsDestroyedNeverCallsBack) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*destroy)(World&, SceneNode& stall, SceneNode& row);
    };
    const Case cases[] = {
        {"the owner", [](World& w, SceneNode& stall, SceneNode&) { w.destroy(stall); }},
        {"the owner's parent", [](World& w, SceneNode&, SceneNode& row) { w.destroy(row); }},
        {"the parent's children", [](World& w, SceneNode&, SceneNode& row) { w.destroyChildren(row); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneNode& row = world.createNode("row");
        SceneNode& stall = world.createNode("stall", &row);
        Ref<SceneNode> rowRef(row), stallRef(stall);
        int calls = 0;
        auto timer = Tweens::sequence(stall);
        EXPECT_EQ(timer->owner(), &stall);
        // stallRef is captured by value, so the callback has its own handle to test and does not
        // depend on the node still existing.
        timer->appendInterval(0.3f).appendCallback([&calls, stallRef] {
            ASSERT_TRUE(stallRef.alive());
            ++calls;
        });
        timer->onComplete([&calls] { ++calls; });
        // 0.1 s is well before the 0.3 s mark, so the timer is still pending when its owner goes.
        world.advance(0.1);
        c.destroy(world, stall, row);
        EXPECT_FALSE(timer->isActive());
        world.advance(0.5);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(timer->owner(), nullptr);
        // Two of the cases leave the row alive. Removing it and running a frame gives the next
        // case a world without leftovers.
        if (SceneNode* left = rowRef.get())
            world.destroy(*left);
        world.advance(frame);
    }
}

TEST_F(TweenSequenceTest, ATimerMadeForAnOwnerAlreadyMarkedForDestructionNeverRuns) {
    SceneNode& stall = world.createNode("stall");
    world.destroy(stall);
    int calls = 0;
    // With no pause in front, the callback is due at time 0 and would run in the very next frame.
    Tweens::sequence(stall)->appendCallback([&calls] { ++calls; });
    // Tweens run before the frame's deferred destruction: the owner's mark alone must stop it.
    world.advance(frame);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenSequenceTest, KillWithCompleteRunsTheRestInOrder) {
    auto seq = Tweens::sequence(keeper);
    auto first = Tweens::moveX(node, 3, 1);
    first->onComplete([&] { events += "1"; });
    auto second = Tweens::moveY(node, 4, 1);
    second->onComplete([&] { events += "2"; });
    seq->append(first).appendCallback(note("a")).append(second).appendCallback(note("b"));
    seq->onComplete(note("done"));
    seq->setDelay(0.5f);
    world.advance(0.2);
    // At 0.2 s the sequence is still in its 0.5 s delay, so no step has run. Passing true skips
    // the wait and takes every step to its end in timeline order, with the sequence's own
    // completion last.
    seq->kill(true);
    EXPECT_EQ(events, "1a2bdone");
    EXPECT_EQ(node.position(), Vec3(3, 4, 0));
    EXPECT_TRUE(seq->isComplete());
    world.advance(2);
    EXPECT_EQ(events, "1a2bdone");
}

TEST_F(TweenSequenceTest, ItsOwnCallbacksCanKillOrFinishIt) {
    auto stopped = Tweens::sequence(keeper);
    // The callback captures the local handle by reference, so the handle has to stay in scope
    // while the world advances.
    stopped->appendInterval(0.1f).appendCallback([&] { stopped->kill(); });
    // This callback is due at the same 0.1 s as the kill, yet it must not run: the kill takes
    // effect in the middle of a step.
    stopped->appendCallback(note("never")).append(Tweens::moveX(node, 5, 1));
    stopped->onComplete(note("never"));

    auto finished = Tweens::sequence(keeper);
    // Finishing from inside a callback runs the remaining steps at once: rest is noted at about
    // 0.1 s although its place is 1.1 s.
    finished->appendInterval(0.1f).appendCallback([&] { finished->kill(true); });
    finished->appendInterval(1).appendCallback(note("rest")).append(Tweens::moveX(other, 5, 1));
    finished->onComplete(note("done"));

    world.advance(0.2);
    EXPECT_EQ(events, "restdone");
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times[0], 0.1, frame);
    EXPECT_EQ(node.position().x, 0);
    EXPECT_EQ(other.position().x, 5);
    EXPECT_FALSE(stopped->isActive());
    EXPECT_TRUE(finished->isComplete());
}

TEST_F(TweenSequenceTest, RefusedAdditionsAreLoggedAndChangeNothing) {
    auto seq = Tweens::sequence(keeper);
    auto holder = Tweens::sequence(keeper);
    auto taken = Tweens::moveX(node, 1, 1);
    holder->append(taken);
    auto ended = Tweens::moveY(node, 1, 1);
    ended->kill();

    seq->appendInterval(0.5f);
    // Four refusals with one log line each: null, the sequence itself, a tween already in another
    // sequence, and a tween that has ended. The chain goes on after each one.
    seq->append(nullptr).append(seq).append(taken).append(ended);
    auto outer = Tweens::sequence(keeper);
    outer->append(holder);
    // The fifth refusal: outer already contains holder, so this would nest the two in each other.
    holder->append(outer);
    EXPECT_FLOAT_EQ(seq->duration(), 0.5f);
    EXPECT_EQ(log.lines().size(), 5u);

    world.advance(frame);
    // The sequence has started, so its timeline is closed. The three additions are refused and
    // logged, which brings the count to 8.
    seq->append(Tweens::moveZ(node, 1, 1)).appendInterval(1).appendCallback(note("late"));
    EXPECT_FLOAT_EQ(seq->duration(), 0.5f);
    EXPECT_EQ(log.lines().size(), 8u);
    world.advance(1);
    EXPECT_EQ(events, "");
    // The tween taken into the other sequence ran once, there.
    EXPECT_EQ(node.position().x, 1);
}

TEST_F(TweenSequenceTest, NestedTweensAreRunByTheSequenceNotByTheManager) {
    auto move = Tweens::moveX(node, 8, 1);
    world.advance(0.5);
    // Already running alone for half a second: taken in, it starts over on the timeline.
    auto seq = Tweens::sequence(keeper);
    seq->appendInterval(0.5f).append(move);
    // Once taken in, the move no longer counts by itself, leaving just the sequence.
    EXPECT_EQ(world.tweens().activeCount(), 1u);
    const float x = node.position().x;
    world.advance(0.5);
    // The move alone had reached 8 * 0.75 = 6. It holds still during the pause, which shows that
    // the manager has stopped driving it.
    EXPECT_EQ(node.position().x, x);
    world.advance(0.5);
    // The restarted move covers what is left from 6 to 8, so halfway it stands at 6 + 2 * 0.75 =
    // 7.5.
    EXPECT_NEAR(node.position().x, x + (8 - x) * 0.75f, 1e-4);
    world.advance(0.5);
    EXPECT_EQ(node.position().x, 8);
    EXPECT_TRUE(move->isComplete());
}

} // namespace
} // namespace sk
