// What the frame loop and the scene keep from one read to the next (world transforms, the active
// flag, the hooks each component kind has) must follow every change that affects it.
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

// The world matrix computed afresh from the local ones, for comparison with the kept one.
Mat4 freshLocalToWorld(const SceneNode& node) {
    Mat4 m = node.localMatrix();
    for (const SceneNode* p = node.parent(); p; p = p->parent())
        m = p->localMatrix() * m;
    return m;
}

void expectNear(const Mat4& a, const Mat4& b, const std::string& what) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], 1e-4f) << what << " [" << c << "][" << r << "]";
}

struct Chain {
    World world;
    SceneNode& top = world.createNode("Top");
    SceneNode& middle = world.createNode("Middle", &top);
    SceneNode& leaf = world.createNode("Leaf", &middle);
    SceneNode& other = world.createNode("Other");
    Chain() {
        top.setPosition({1, 2, 3});
        middle.setLocalEulerAngles({0, 90, 0});
        middle.setLocalPosition({0, 0, 4});
        leaf.setLocalPosition({2, 0, 0});
        leaf.setLocalScale(Vec3(0.5f));
        other.setPosition({-5, 0, 0});
    }
};

TEST(TransformCache, WorldValuesFollowEveryChangeAboveThem) {
    const struct {
        const char* what;
        std::function<void(Chain&)> change;
        bool leafMoves;
    } cases[] = {
        {"top moved",
         [](Chain& c) {
             c.top.setPosition({7, 0, -1});
         },
         true},
        {"top turned",
         [](Chain& c) {
             c.top.setLocalEulerAngles({30, 0, 0});
         },
         true},
        {"top scaled",
         [](Chain& c) {
             c.top.setLocalScale({2, 1, 3});
         },
         true},
        {"middle moved in world space",
         [](Chain& c) {
             c.middle.setPosition({0, 5, 0});
         },
         true},
        {"leaf turned in place",
         [](Chain& c) {
             c.leaf.setRotation(quatFromEuler({10, 20, 30}));
         },
         false},
        {"middle under another parent, placement dropped",
         [](Chain& c) { c.middle.setParent(&c.other, false); }, true},
        {"middle under another parent, placement kept", [](Chain& c) { c.middle.setParent(&c.other, true); },
         false},
        {"middle to the top level", [](Chain& c) { c.middle.setParent(nullptr, false); }, true},
        {"an unrelated node moved",
         [](Chain& c) {
             c.other.setPosition({9, 9, 9});
         },
         false},
        {"the same values set again",
         [](Chain& c) {
             c.top.setLocalPosition(c.top.localPosition());
             c.middle.setLocalRotation(c.middle.localRotation());
             c.leaf.setLocalScale(c.leaf.localScale());
         },
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Chain c;
        // Read first, so the values are kept, then change.
        const Vec3 before = c.leaf.position();
        const uint64_t stamp = c.leaf.transformStamp();
        (void)c.leaf.worldToLocal();
        k.change(c);

        const Mat4 fresh = freshLocalToWorld(c.leaf);
        expectNear(c.leaf.localToWorld(), fresh, "matrix");
        const Vec3 p = c.leaf.position();
        EXPECT_NEAR(glm::distance(p, Vec3(fresh[3])), 0, 1e-4f);
        EXPECT_NEAR(glm::distance(c.leaf.inverseTransformPoint(p), Vec3(0)), 0, 1e-4f);
        EXPECT_NEAR(glm::distance(c.leaf.forward(), glm::normalize(Vec3(fresh[2]))), 0, 1e-4f);
        EXPECT_EQ(glm::distance(p, before) > 1e-4f, k.leafMoves);
        // The stamp may change without a move (a turn in place, placement kept), never the other way round.
        const std::string what = k.what;
        if (k.leafMoves) {
            EXPECT_NE(c.leaf.transformStamp(), stamp);
        } else if (what == "an unrelated node moved" || what == "the same values set again") {
            EXPECT_EQ(c.leaf.transformStamp(), stamp);
        }
    }
}

// A parent counts its children whose transforms are kept and stops marking once it has marked that
// many: every kept transform below a move must still be marked, however the read and unread children
// lie among their siblings and after children leave or arrive.
TEST(TransformCache, AMoveReachesEveryKeptTransformBelowIt) {
    struct Family {
        World world;
        SceneNode& top = world.createNode("Top");
        SceneNode& other = world.createNode("Other");
        SceneNode& otherKid = world.createNode("OtherKid", &other);
        std::vector<SceneNode*> kids; // under top, each with one grandchild
        Family() {
            for (int i = 0; i < 4; ++i) {
                SceneNode& kid = world.createNode("Kid" + std::to_string(i), &top);
                kid.setLocalPosition({float(i + 1), 0, 0});
                world.createNode("Grand", &kid).setLocalPosition({0, 1, 0});
                kids.push_back(&kid);
            }
            otherKid.setLocalPosition({0, 0, 2});
        }
        void readAll() {
            for (SceneNode* k : kids)
                (void)k->child(0)->position();
            (void)otherKid.position();
        }
    };
    const struct {
        const char* what;
        std::function<void(Family&)> before;
    } cases[] = {
        {"nothing read", [](Family&) {}},
        {"the first child read", [](Family& f) { (void)f.kids[0]->position(); }},
        {"the last child read", [](Family& f) { (void)f.kids[3]->position(); }},
        {"a grandchild read", [](Family& f) { (void)f.kids[2]->child(0)->position(); }},
        {"everything read", [](Family& f) { f.readAll(); }},
        {"a read child destroyed",
         [](Family& f) {
             f.readAll();
             f.world.destroy(*f.kids[0]);
             f.world.frame(0);
             f.kids.erase(f.kids.begin());
         }},
        {"a read child moved under a parent with a read child",
         [](Family& f) {
             f.readAll();
             f.kids[1]->setParent(&f.other);
             (void)f.kids[1]->position();
         }},
        {"a read child moved, placement dropped",
         [](Family& f) {
             f.readAll();
             f.kids[3]->setParent(&f.other, false);
         }},
        {"moved and read again before the move",
         [](Family& f) {
             f.readAll();
             f.top.setPosition({0, 3, 0});
             (void)f.kids[3]->child(0)->position();
             (void)f.kids[1]->position();
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Family f;
        k.before(f);
        f.top.setPosition({5, -2, 1});
        f.top.setLocalEulerAngles({0, 45, 0});
        f.other.setPosition({0, 0, 9});
        std::vector<SceneNode*> nodes{&f.top, &f.other, &f.otherKid};
        for (SceneNode* kid : f.kids)
            nodes.insert(nodes.end(), {kid, kid->child(0)});
        for (const SceneNode* n : nodes)
            EXPECT_NEAR(glm::distance(n->position(), Vec3(freshLocalToWorld(*n)[3])), 0, 1e-4f) << n->name();
    }
}

TEST(TransformCache, SettingAChildsWorldPositionUsesTheParentAsItIsNow) {
    Chain c;
    c.leaf.setPosition({0, 0, 0});
    c.middle.setLocalEulerAngles({0, 0, 90});
    c.top.setLocalScale({2, 2, 2});
    // The parent changed since the last set: the next one must invert the new parent.
    c.leaf.setPosition({3, -1, 2});
    EXPECT_NEAR(glm::distance(c.leaf.position(), Vec3(3, -1, 2)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(Vec3(freshLocalToWorld(c.leaf)[3]), Vec3(3, -1, 2)), 0, 1e-4f);
}

struct Counter : Component {
    int updates = 0;
    void update(float) override { ++updates; }
};

TEST(ActiveCache, FollowsActivityAndParentsAtEveryLevel) {
    const struct {
        const char* what;
        std::function<void(Chain&)> change;
        bool leafActive;
    } cases[] = {
        {"top off", [](Chain& c) { c.top.setActive(false); }, false},
        {"top off and on",
         [](Chain& c) {
             c.top.setActive(false);
             c.top.setActive(true);
         },
         true},
        {"middle off, then top off and on",
         [](Chain& c) {
             c.middle.setActive(false);
             c.top.setActive(false);
             c.top.setActive(true);
         },
         false},
        {"leaf under an inactive node",
         [](Chain& c) {
             c.other.setActive(false);
             c.leaf.setParent(&c.other);
         },
         false},
        {"inactive top, leaf moved to the top level",
         [](Chain& c) {
             c.top.setActive(false);
             c.leaf.setParent(nullptr);
         },
         true},
        {"inactive leaf moved under an active node",
         [](Chain& c) {
             c.leaf.setActive(false);
             c.leaf.setParent(&c.other);
         },
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Chain c;
        auto& counter = c.leaf.addComponent<Counter>();
        c.world.frame(1.0f / 60);
        ASSERT_EQ(counter.updates, 1);
        k.change(c);
        EXPECT_EQ(c.leaf.activeInHierarchy(), k.leafActive);
        EXPECT_EQ(counter.isActiveAndEnabled(), k.leafActive);
        c.world.frame(1.0f / 60);
        EXPECT_EQ(counter.updates, k.leafActive ? 2 : 1);
    }
}

TEST(ActiveCache, ANodeMadeUnderAnInactiveParentIsInactive) {
    World world;
    SceneNode& parent = world.createNode("Parent");
    parent.setActive(false);
    SceneNode& child = world.createNode("Child", &parent);
    SceneNode& grandchild = world.createNode("Grandchild", &child);
    EXPECT_FALSE(grandchild.activeInHierarchy());
    parent.setActive(true);
    EXPECT_TRUE(grandchild.activeInHierarchy());
}

// Kinds with different hooks, as the frame loop sees them: each hears exactly what it declares.
struct Seen {
    std::vector<std::string> calls;
};
struct OnlyUpdate : Component {
    Seen* seen = nullptr;
    void update(float) override { seen->calls.push_back("update"); }
};
struct OnlyFixed : Component {
    Seen* seen = nullptr;
    void fixedUpdate(float) override { seen->calls.push_back("fixed"); }
};
struct OnlyStart : Component {
    Seen* seen = nullptr;
    void onStart() override { seen->calls.push_back("start"); }
};
struct InheritsUpdate : OnlyUpdate {};
// A hook out of the engine's sight (private) is still called.
class PrivateUpdate : public Component {
  public:
    Seen* seen = nullptr;

  private:
    void update(float) override { seen->calls.push_back("private update"); }
};
struct NoHooks : Component {};

TEST(FrameHooks, EachKindHearsTheHooksItDeclares) {
    World world;
    Seen seen;
    SceneNode& n = world.createNode("n");
    n.addComponent<OnlyUpdate>().seen = &seen;
    n.addComponent<OnlyFixed>().seen = &seen;
    n.addComponent<OnlyStart>().seen = &seen;
    n.addComponent<InheritsUpdate>().seen = &seen;
    n.addComponent<PrivateUpdate>().seen = &seen;
    n.addComponent<NoHooks>();
    world.frame(Time::fixedDeltaTime);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"start", "fixed", "update", "update", "private update"}));
}

TEST(FrameHooks, ACopyMadeThroughCloneKeepsTheHooksOfItsKind) {
    World world;
    world.setViewportSize({1080, 1920});
    SceneNode& original = world.createNode("Overlay");
    original.addComponent<Canvas>();
    SceneNode& copy = world.instantiate(original);
    // The canvas lays itself out in its update: a copy moved away is put back by the next frame.
    copy.setLocalPosition({50, 50, 0});
    world.frame(1.0f / 60);
    EXPECT_EQ(copy.localPosition(), Vec3(0));
}

struct Waker : Component {
    SceneNode* target = nullptr;
    bool on = true;
    void update(float) override {
        if (target)
            target->setActive(on);
    }
};

// Components on inactive nodes are left out of the loop until their node becomes active again. One
// woken during the pass is updated in it if its turn is still to come, as if it had never been left out.
TEST(SleepingComponents, AWokenComponentHasItsTurnInCreationOrder) {
    const struct {
        const char* what;
        bool sleeperFirst;
        int updatesInTheWakingFrame;
    } cases[] = {
        {"woken by a later component: its turn has passed", true, 0},
        {"woken by an earlier component: its turn is still to come", false, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        World world;
        SceneNode& hidden = world.createNode("Hidden");
        SceneNode& other = world.createNode("Other");
        Counter* sleeper = nullptr;
        if (k.sleeperFirst)
            sleeper = &world.createNode("Sleeper", &hidden).addComponent<Counter>();
        Waker& waker = other.addComponent<Waker>();
        Counter& bystander = other.addComponent<Counter>();
        if (!k.sleeperFirst)
            sleeper = &world.createNode("Sleeper", &hidden).addComponent<Counter>();
        world.frame(1.0f / 60);
        hidden.setActive(false);
        world.advance(0.1); // left out from now on
        EXPECT_EQ(sleeper->updates, 1);

        waker.target = &hidden;
        world.frame(1.0f / 60);
        EXPECT_EQ(sleeper->updates, 1 + k.updatesInTheWakingFrame);
        world.frame(1.0f / 60);
        EXPECT_EQ(sleeper->updates, 2 + k.updatesInTheWakingFrame);
        EXPECT_EQ(bystander.updates, 9);

        // Put to sleep again by its parent and woken by being moved to the top level.
        waker.target = nullptr;
        hidden.setActive(false);
        world.advance(0.1);
        const int before = sleeper->updates;
        sleeper->node().setParent(nullptr);
        world.frame(1.0f / 60);
        EXPECT_EQ(sleeper->updates, before + 1);
    }
}

struct Starter : Component {
    int starts = 0;
    int updates = 0;
    void onStart() override { ++starts; }
    void update(float) override { ++updates; }
};

// A component left waiting for its start (inactive or disabled) is looked at again only after
// something was enabled or activated: each way of waking it must count.
TEST(StartCache, AWaitingComponentStartsWhicheverWayItWakes) {
    const struct {
        const char* what;
        std::function<void(SceneNode& parent, Starter& starter, SceneNode& elsewhere)> wake;
    } cases[] = {
        {"its parent activated", [](SceneNode& p, Starter&, SceneNode&) { p.setActive(true); }},
        {"it is enabled",
         [](SceneNode& p, Starter& s, SceneNode&) {
             p.setActive(true);
             s.node().world().frame(1.0f / 60);
             s.setEnabled(true);
         }},
        {"moved under an active node",
         [](SceneNode&, Starter& s, SceneNode& elsewhere) { s.node().setParent(&elsewhere); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        World world;
        SceneNode& parent = world.createNode("Parent");
        SceneNode& elsewhere = world.createNode("Elsewhere");
        parent.setActive(false);
        Starter& starter = world.createNode("Waiting", &parent).addComponent<Starter>();
        starter.setEnabled(std::string(k.what) != "it is enabled");
        // Frames in which nothing changes leave it waiting, and it is then skipped.
        world.advance(0.1);
        // Something unrelated wakes meanwhile: the waiting one must still be looked at again.
        world.createNode("Other").setActive(false);
        EXPECT_EQ(starter.starts, 0);
        k.wake(parent, starter, elsewhere);
        world.frame(1.0f / 60);
        EXPECT_EQ(starter.starts, 1);
        EXPECT_EQ(starter.updates, 1);
    }
}

TEST(ProjectionCache, FollowsTheFieldOfViewAndTheViewport) {
    const struct {
        const char* what;
        float fieldOfView;
        Vec2 viewport;
    } cases[] = {
        {"wider lens", 80, {1080, 1920}},
        {"landscape screen", 60, {1920, 1080}},
        {"both", 35, {720, 720}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        World world;
        world.setViewportSize({1080, 1920});
        Camera& camera = world.createNode("Camera").addComponent<Camera>();
        const Vec3 point(1.5f, -2, 10);
        (void)camera.worldToScreenPoint(point); // kept for the first settings
        camera.fieldOfView = k.fieldOfView;
        world.setViewportSize(k.viewport);

        World fresh;
        fresh.setViewportSize(k.viewport);
        Camera& reference = fresh.createNode("Camera").addComponent<Camera>();
        reference.fieldOfView = k.fieldOfView;
        EXPECT_EQ(camera.worldToScreenPoint(point), reference.worldToScreenPoint(point));
        EXPECT_EQ(camera.screenPointToRay({100, 200}).direction,
                  reference.screenPointToRay({100, 200}).direction);
    }
}

} // namespace
} // namespace sk
