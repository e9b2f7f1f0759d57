/*
 * Reads the running game's world and reports it to the driver and the autoplay bot: the state as
 * JSON, the records sent, and the screen point where a tap should land. writeState is one walk
 * over the state that feeds either TreeOut or TextOut, while fillState copies a part of the same
 * values straight into an AutoPlayState. The controllers are reached through cached(), whose Refs
 * are kept in the probe and searched for again once their object is gone. tapTarget chooses a
 * volume by its tag and aimAt turns that volume's centre into a point. Writing a state does not
 * move the mark of reported sounds; markSoundsReported does that as a step of its own.
 */
#include "app/headless/GameProbe.h"

#include "app/headless/AutoPlayState.h"

#include "customers/PersonPC.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/WorldText.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIText.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/FirstTimeGuide.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "level/PriceCoin.h"
#include "presentation/KvSound.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "presentation/SettingsPanel.h"
#include "presentation/StoreNotice.h"
#include "services/Enum_TableName.h"
#include "services/KVInternetSend.h"
#include "services/KVRateUs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

namespace sk {

namespace {

using Json = nlohmann::ordered_json;

// Gives the word that starts the messages of tapTarget, such as "stall 2".
std::string_view objectName(TapObject object) {
    switch (object) {
    case TapObject::Stall:
        return "stall";
    case TapObject::Spot:
        return "spot";
    case TapObject::Finish:
        return "finish";
    }
    // Reached only by a value outside the enumeration.
    return "target";
}

// The controller found last time while it lives, else found again: a search walks every component of
// the world, and the driver asks for the state often (the autoplay bot twice a simulated second).
template <class T>
T* cached(const World& world, Ref<T>& last);

// Takes the first component that is not marked destroyed and whose node is not either; null when
// there is none.
template <class T>
T* firstLive(const World& world) {
    for (T* t : world.componentsOfType<T>())
        if (!t->isDestroyed() && !t->node().isDestroyed())
            return t;
    return nullptr;
}

template <class T>
T* cached(const World& world, Ref<T>& last) {
    // A Ref that still resolves is not enough: an object marked destroyed must not be used again,
    // so the same tests as in firstLive are made here.
    if (T* t = last.get(); t && !t->isDestroyed() && !t->node().isDestroyed())
        return t;
    // When nothing is found `last` becomes empty, and the next call searches the world again.
    last = firstLive<T>(world);
    return last.get();
}

// The first node in the subtree (the root included) with this tag and a volume, taking only shown ones
// when `shownOnly`.
const TriggerVolume* findTaggedVolume(const SceneNode& root, std::string_view tag, bool shownOnly) {
    if (root.isDestroyed())
        return nullptr;
    // A node with the tag but without a fitting volume does not end the search: its children are
    // looked through next. A node comes before its children, and these in their order.
    if (root.compareTag(tag))
        if (const auto* v = root.getComponent<TriggerVolume>(); v && (!shownOnly || v->isActiveAndEnabled()))
            return v;
    for (size_t i = 0; i < root.childCount(); ++i)
        if (const SceneNode* c = root.child(i))
            if (const TriggerVolume* v = findTaggedVolume(*c, tag, shownOnly))
                return v;
    return nullptr;
}

// The volume a tap with this tag would hit: an element can carry several with one tag (the video label
// of a money-or-video offer and the video-only one), of which at most one is shown. A hidden one stands
// in when none is shown, so the answer can say "hidden".
const TriggerVolume* taggedVolume(const SceneNode& root, std::string_view tag) {
    // Two whole searches, not one that remembers a hidden volume: a shown one anywhere in the
    // subtree must win over a hidden one met earlier.
    if (const TriggerVolume* shown = findTaggedVolume(root, tag, true))
        return shown;
    return findTaggedVolume(root, tag, false);
}

// The state line written by one routine into either of two outputs: a JSON tree (stateJson) or the
// line's text itself (stateLine), which the driver prints several times a simulated second and which
// therefore skips building and dumping the tree. Both give the same text, byte for byte.
class TreeOut {
  public:
    // The top of the stack is the container being filled. The root is pushed as it was given and
    // becomes an object or array with the first value placed.
    explicit TreeOut(Json& root) { stack_.push_back(&root); }
    // Only a view is kept until the next value is placed, so the name's text must live that long;
    // a literal does.
    void key(std::string_view name) { key_ = name; }
    // The stack holds pointers into the tree. Adding to a container may move its earlier children,
    // so a child must be closed with end() before its parent gets another value; only the chain of
    // open containers is ever on the stack.
    void beginObject() { stack_.push_back(&place(Json::object())); }
    void beginArray() { stack_.push_back(&place(Json::array())); }
    void end() { stack_.pop_back(); }
    void null() { place(nullptr); }
    template <class T>
    void value(const T& v) {
        place(Json(v));
    }
    void value(std::string_view v) { place(Json(std::string(v))); }

  private:
    // Puts a value where the open container wants it: at the end of an array, under the last key
    // in an object, or in place of the root. Returns the value where it now lies, so that
    // beginObject and beginArray can open it.
    Json& place(Json v) {
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return top.back();
        }
        if (top.is_object())
            return top[std::string(key_)] = std::move(v);
        top = std::move(v);
        return top;
    }
    std::vector<Json*> stack_;
    std::string_view key_;
};

// Compact JSON text as nlohmann's dump(-1) writes it with invalid UTF-8 replaced (the driver's dumpLine):
// shortest round-trip numbers, null for a number that is not finite, and its string escapes.
class TextOut {
  public:
    // Writes through a pointer into the string's own storage, grown as needed, instead of appending
    // piece by piece: a state line is thousands of short pieces. finish() sets the string's length.
    explicit TextOut(std::string& out) : out_(out) { out_.resize(std::max<size_t>(out_.capacity(), 4096)); }
    // Must be called once the writing is over: until then the string is longer than the text, and
    // what follows the text is spare storage.
    void finish() { out_.resize(used_); }
    void key(std::string_view name) {
        separate();
        // The state's member names are short plain ASCII: written in one go, as a member costs little else.
        char buf[64];
        // The 3 stands for two quotes and the colon, so names of up to 61 characters fit. Neither
        // branch escapes the name.
        if (name.size() + 3 <= sizeof buf) {
            buf[0] = '"';
            std::memcpy(buf + 1, name.data(), name.size());
            buf[name.size() + 1] = '"';
            buf[name.size() + 2] = ':';
            write(buf, name.size() + 3);
        } else {
            write('"');
            write(name);
            write("\":");
        }
        // Tells the next value that it follows its own key and needs no comma.
        afterKey_ = true;
    }
    void beginObject() { open('{', '}'); }
    void beginArray() { open('[', ']'); }
    // The closing character was noted when the container was opened, so one end() serves both
    // kinds. Each begin needs exactly one end(); one more would index below the arrays.
    void end() { write(closers_[--depth_]); }
    void null() {
        separate();
        write("null");
    }
    template <class T>
    void value(const T& v) {
        separate();
        // bool is an integral type as well, so it has to be caught before that branch to come out
        // as a word and not as a number.
        if constexpr (std::is_same_v<T, bool>) {
            write(v ? std::string_view("true") : std::string_view("false"));
        } else if constexpr (std::is_enum_v<T>) {
            // An enumeration is written as its number, as the tree does.
            integer(static_cast<std::underlying_type_t<T>>(v));
        } else if constexpr (std::is_integral_v<T>) {
            integer(v);
        } else {
            static_assert(std::is_floating_point_v<T>);
            // A float is widened before it is formatted, because the tree stores its numbers as
            // double: 0.1f comes out as 0.10000000149011612 in both.
            const double d = double(v);
            if (!std::isfinite(d)) {
                write("null");
                return;
            }
            appendNumber(d);
        }
    }
    void value(std::string_view v) {
        separate();
        // Names, captions and phase words are plain ASCII; anything else takes the library's own escaping.
        const bool plain = std::all_of(v.begin(), v.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            // Through unsigned char, so bytes from 0x80 up count as large and not as negative. The
            // range may be narrower than the library needs: a string refused here still comes out
            // right, only more slowly.
            return u >= 0x20 && u < 0x7f && c != '"' && c != '\\';
        });
        if (plain) {
            write('"');
            write(v);
            write('"');
        } else {
            write(Json(std::string(v)).dump(-1, ' ', false, Json::error_handler_t::replace));
        }
    }
    // Without this overload a std::string would match the template exactly and stop at its
    // static_assert.
    void value(const std::string& v) { value(std::string_view(v)); }

  private:
    // Nesting deeper than the state's own (four levels) is never written.
    static constexpr int maxDepth = 16;
    // Runs before each key, value and opening bracket. In {"a":1,"b":2} the key "a" clears
    // `first_`, the 1 only clears `afterKey_`, and the key "b" then writes the comma. At depth 0
    // there is nothing to separate.
    void separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (depth_ > 0) {
            if (!first_[depth_ - 1])
                write(',');
            first_[depth_ - 1] = false;
        }
    }
    void open(char opener, char closer) {
        // Has to come before the depth grows, since the comma belongs to the container outside.
        // The new level's slot is then set to "nothing written yet".
        separate();
        write(opener);
        closers_[depth_] = closer;
        first_[depth_] = true;
        ++depth_;
    }
    // The library's formatting of a number costs more than the rest of a member, and a state repeats
    // most of its numbers line after line (those standing still, the hidden pool, the camera): the
    // text of the numbers met last is kept, by the number's bits.
    void appendNumber(double d) {
        struct Kept {
            uint64_t bits = 0;
            uint8_t size = 0; // 0: nothing kept yet
            char text[32];
        };
        // One table for each thread, so the writers share it without a lock and it outlives a
        // single line.
        static thread_local Kept kept[1024];
        uint64_t bits = 0;
        // Compares bits and not values: 0.0 and -0.0 are equal as numbers but have different
        // texts.
        std::memcpy(&bits, &d, sizeof bits);
        // The shift keeps the top 10 of 64 bits, which gives 0 to 1023, just the size of the
        // table; change one and the other must follow. Two numbers that meet in one slot replace
        // each other, which costs only a new formatting.
        Kept& k = kept[((bits ^ (bits >> 32)) * 0x9E3779B97F4A7C15u) >> 54];
        if (k.size == 0 || k.bits != bits) {
            const char* e = nlohmann::detail::to_chars(k.text, k.text + sizeof k.text, d);
            k.bits = bits;
            k.size = uint8_t(e - k.text);
        }
        write(k.text, k.size);
    }
    template <class T>
    void integer(T v) {
        // The longest integer of 64 bits takes 20 characters with its sign, so the conversion
        // cannot run out of room and its error is not looked at.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        write(buf, size_t(r.ptr - buf));
    }
    void write(const char* text, size_t size) {
        // Doubling keeps the copies few, and the second size covers a text longer than the doubled
        // buffer. A resize may move the storage, so the address is taken afresh for each copy.
        if (used_ + size > out_.size())
            out_.resize(std::max(out_.size() * 2, used_ + size));
        std::memcpy(out_.data() + used_, text, size);
        used_ += size;
    }
    void write(std::string_view text) { write(text.data(), text.size()); }
    void write(char c) {
        // Doubling is enough for one character because the constructor starts with at least 4096
        // bytes; from a size of 0 it would never grow.
        if (used_ == out_.size())
            out_.resize(out_.size() * 2);
        out_[used_++] = c;
    }
    std::string& out_;
    size_t used_ = 0;
    char closers_[maxDepth] = {};
    bool first_[maxDepth] = {};
    int depth_ = 0;
    bool afterKey_ = false;
};

template <class Out, class T>
void put(Out& o, std::string_view key, const T& v) {
    o.key(key);
    o.value(v);
}

// Chosen over the general form for an optional. The member is written either way, with null for
// nothing, so a reader finds the same names in each line.
template <class Out, class T>
void put(Out& o, std::string_view key, const std::optional<T>& v) {
    o.key(key);
    if (v)
        o.value(*v);
    else
        o.null();
}

template <class Out>
void putNull(Out& o, std::string_view key) {
    o.key(key);
    o.null();
}

template <class Out>
void putVec3(Out& o, std::string_view key, Vec3 v) {
    o.key(key);
    o.beginArray();
    o.value(v.x);
    o.value(v.y);
    o.value(v.z);
    o.end();
}

// Whether the node is shown; nothing when there is no such node.
std::optional<bool> shownNode(const Ref<SceneNode>& node) {
    const SceneNode* n = node.get();
    if (!n || n->isDestroyed())
        return std::nullopt;
    return n->activeInHierarchy();
}

// Null when the parent, the node at the path or its text component is missing. The pointer leads
// into the component itself, so it is for use at once and not for keeping.
const std::string* uiTextAt(const SceneNode* parent, std::string_view path) {
    const SceneNode* n = parent ? parent->find(path) : nullptr;
    const UIText* text = n ? n->getComponent<UIText>() : nullptr;
    return text ? &text->text : nullptr;
}

// Takes null for a missing text and writes it as null, which keeps it apart from a text that is
// empty.
template <class Out>
void putText(Out& o, std::string_view key, const std::string* text) {
    o.key(key);
    if (text)
        o.value(std::string_view(*text));
    else
        o.null();
}

// The list position of `target` in `list`, or nothing.
template <class T>
std::optional<int> positionIn(const std::vector<Ref<T>>& list, const T* target) {
    // Has to come first: an entry in the list whose object is gone also gives null and would match
    // a null target.
    if (!target)
        return std::nullopt;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == target)
            return int(i);
    return std::nullopt;
}

// The coin on an element's price tag: lit once the money reaches the price, dimmed below it; nothing
// while the tag is not shown.
std::optional<bool> priceLit(const SceneNode& element) {
    // A hidden tag gives nothing and not false, so "dimmed" and "not shown" stay apart.
    const PriceCoin* coin = PriceCoin::of(element);
    if (!coin || coin->isDestroyed() || !coin->node().activeInHierarchy())
        return std::nullopt;
    return coin->lit();
}

template <class Out>
void putStalls(Out& o, const LevelPC& level) {
    for (size_t i = 0; i < level.state().toiletPCsList.size(); ++i) {
        const ToiletPC* t = level.state().toiletPCsList[i].get();
        // Elements that are gone are left out, but the index written is the place in the list and
        // not a running count: with the second of three gone, the entries say 0 and 2. tapTarget
        // takes the same index.
        if (!t || t->isDestroyed())
            continue;
        o.beginObject();
        put(o, "index", int(i));
        put(o, "name", std::string_view(t->node().name()));
        put(o, "area", t->cameraIndex);
        put(o, "state", t->isOpenToilet);
        put(o, "kind", t->openedType);
        put(o, "price", t->openedMoney);
        put(o, "number", t->toiletNumber);
        put(o, "type", int32_t(t->enumToiletType));
        put(o, "direction", int32_t(t->direction));
        put(o, "full", t->isFull);
        put(o, "priceLit", priceLit(t->node()));
        o.end();
    }
}

template <class Out>
void putSpots(Out& o, const LevelPC& level) {
    const WaitPointPC* selected = level.state().selectedWaitPointPC.get();
    for (size_t i = 0; i < level.state().waitPointPCsList.size(); ++i) {
        const WaitPointPC* w = level.state().waitPointPCsList[i].get();
        if (!w || w->isDestroyed())
            continue;
        // The spot's bar is reported by the z scale of this node, and as null when the spot has
        // none.
        const SceneNode* bar = w->percentTrf.get();
        o.beginObject();
        put(o, "index", int(i));
        put(o, "name", std::string_view(w->node().name()));
        put(o, "area", w->cameraIndex);
        put(o, "state", w->isOpened);
        put(o, "kind", w->openedType);
        put(o, "price", w->openedMoney);
        put(o, "full", w->isFull);
        put(o, "ready", w->isReadyClick);
        put(o, "selected", selected != nullptr && selected == w);
        put(o, "bar", bar ? std::optional(bar->localScale().z) : std::nullopt);
        put(o, "priceLit", priceLit(w->node()));
        o.end();
    }
}

template <class Out>
void putCustomers(Out& o, const World& world, const LevelPC& level) {
    const float screenHeight = world.viewportSize().y;
    for (const Ref<PersonPC>& ref : level.state().allPerson) {
        const PersonPC* p = ref.get();
        if (!p || p->isDestroyed())
            continue;
        // A customer's wishes are read from the properties, while its mode, bubble and links to
        // spot and stall come from the state itself.
        const PersonProperties& props = p->state().personProperties;
        o.beginObject();
        put(o, "id", p->id());
        put(o, "mode", int32_t(p->state().personMode));
        put(o, "kind", int32_t(props.enumGenericPersonProperties));
        put(o, "number", props.toiletNumber);
        put(o, "direction", int32_t(props.direction));
        put(o, "type", int32_t(props.toiletType));
        put(o, "money", props.money);
        // The links are given as places in the level's lists, the same numbers that "spots" and
        // "stalls" carry as "index"; null when the customer has no such link.
        put(o, "spot", positionIn(level.state().waitPointPCsList, p->state().connectedWaitPointPC.get()));
        put(o, "stall", positionIn(level.state().toiletPCsList, p->state().connectedToilet.get()));
        putVec3(o, "position", p->node().position());
        o.key("bubble");
        o.beginObject();
        // Without a bubble both members are still written, as false and null.
        if (const SceneNode* b = p->state().bubble.get(); b && !b->isDestroyed()) {
            put(o, "visible", b->activeInHierarchy());
            // Under the canvas a world position is a screen pixel; shown with the origin top left, as taps.
            const Vec3 s = b->position();
            o.key("screen");
            o.beginArray();
            o.value(s.x);
            // Canvas heights count from the bottom: on a screen 1920 high, y = 1800 becomes 120
            // from the top.
            o.value(screenHeight - s.y);
            o.end();
        } else {
            put(o, "visible", false);
            putNull(o, "screen");
        }
        o.end();
        o.end();
    }
}

// The finish plate: shown, the alpha its texts carry, and whether "Back2" is on.
template <class Out>
void putFinish(Out& o, const LevelPC* level) {
    // Without a level, a plate or with the plate destroyed, the three members are null, so "not
    // there" differs from "hidden", which gives false.
    const SceneNode* finish = level ? level->state().nextAreaTrf.get() : nullptr;
    o.key("finish");
    o.beginObject();
    if (!finish || finish->isDestroyed()) {
        putNull(o, "active");
        putNull(o, "alpha");
        putNull(o, "back2");
    } else {
        std::optional<float> alpha;
        // Only the child named "Text" is asked for the alpha; without it or its WorldText the
        // value is null.
        if (const SceneNode* text = finish->find("Text"))
            if (const WorldText* t = text->getComponent<WorldText>())
                alpha = t->color.a;
        const SceneNode* back2 = finish->find("Back2");
        put(o, "active", finish->activeInHierarchy());
        put(o, "alpha", alpha);
        // Asks for the node's own switch, not for whether it can be seen, so the answer stays the
        // same while the whole plate is hidden.
        put(o, "back2", back2 ? std::optional(back2->activeSelf()) : std::nullopt);
    }
    o.end();
}

} // namespace

// The calls below fix the order of the members in the output. A part of the game that is not there
// does not shorten the line: its values become null, 0 or false, and its lists empty. Each begin
// must be matched by an end on all paths.
template <class Out>
void GameProbe::writeState(Out& o, uint64_t seed) const {
    // The level hangs on the control, and the HUD on its panel, each of which can be absent
    // without the other; so both pointers are tested at each use.
    const LevelControl* control = cached(world_, levelControl_);
    const LevelPC* level = control ? control->liveLevel() : nullptr;
    const PanelMain* main = cached(world_, panelMain_);
    const PanelGame* game = main ? main->panelGame.get() : nullptr;

    o.beginObject();
    put(o, "time", world_.time().time);
    put(o, "seed", seed);
    put(o, "phase", control ? std::optional(control->phaseName()) : std::nullopt);
    put(o, "levelNumber", control ? std::optional(control->levelNumber) : std::nullopt);
    put(o, "definition", level ? std::optional(level->state().levelProperties.levelNumber) : std::nullopt);
    put(o, "money", level ? std::optional(level->state().moneyTotal) : std::nullopt);
    put(o, "nextLevelValue",
        level ? std::optional(level->state().levelProperties.nextLevelValue) : std::nullopt);

    const UIText* counter = game ? game->monetTotalText.get() : nullptr;
    o.key("hud");
    o.beginObject();
    putText(o, "caption", main ? uiTextAt(main->gameUI.get(), "TextPersonCount") : nullptr);
    putText(o, "counter", counter ? &counter->text : nullptr);
    put(o, "loading", main ? shownNode(main->loadingUI) : std::nullopt);
    put(o, "game", main ? shownNode(main->gameUI) : std::nullopt);
    put(o, "end", main ? shownNode(main->endUI) : std::nullopt);
    o.end();

    o.key("camera");
    o.beginObject();
    put(o, "area", level ? std::optional(level->state().currentCameraPositionIndex) : std::nullopt);
    // The camera comes from the world and not from the level, so its position is there even when
    // "area" is null.
    if (const Camera* cam = world_.mainCamera()) {
        putVec3(o, "position", cam->node().position());
        putVec3(o, "euler", cam->node().eulerAngles());
    } else {
        putNull(o, "position");
        putNull(o, "euler");
    }
    o.end();
    putFinish(o, level);
    put(o, "isRewardedAdsOpen", level ? std::optional(level->state().isRewardedAdsOpen) : std::nullopt);
    put(o, "selectedSpot",
        level ? positionIn(level->state().waitPointPCsList, level->state().selectedWaitPointPC.get())
              : std::nullopt);
    o.key("stalls");
    o.beginArray();
    if (level)
        putStalls(o, *level);
    o.end();
    o.key("spots");
    o.beginArray();
    if (level)
        putSpots(o, *level);
    o.end();

    // The customers and the spawner.
    o.key("customers");
    o.beginArray();
    if (level)
        putCustomers(o, world_, *level);
    o.end();
    // Counts only the entries that are still alive, so the number can be lower than the length of
    // the list.
    int hidden = 0;
    if (level)
        for (const Ref<PersonPC>& p : level->state().nextPersonPCList)
            if (p.alive())
                ++hidden;
    put(o, "hiddenWaiting", hidden);
    o.key("queue");
    o.beginArray();
    // The kinds that wait to be spawned, in list order and as the numbers that "kind" has in a
    // customer.
    if (level)
        for (EnumGenericPersonProperties kind : level->state().nextEnumGenericPersonProperties)
            o.value(int32_t(kind));
    o.end();
    o.key("spawn");
    o.beginObject();
    put(o, "next", level ? std::optional(level->state().waitNextPerson2) : std::nullopt);
    put(o, "min", level ? std::optional(level->state().waitNextPerson_Min) : std::nullopt);
    put(o, "max", level ? std::optional(level->state().waitNextPerson_Max) : std::nullopt);
    o.end();
    put(o, "playTime", level ? std::optional(level->state().levelTotalTime) : std::nullopt);
    put(o, "served", level ? std::optional(level->state().currentPersonCount_FinishedToilet) : std::nullopt);
    put(o, "arrived", level ? std::optional(level->state().currentPersonCount_Total) : std::nullopt);
    put(o, "coinsInFlight", game ? game->coinsInFlight() : 0);

    // The outside world: the ad service, the rating prompt, the no-internet screen and the network.
    const MainControl* mc = cached(world_, mainControl_);
    const PlatformServices* services = mc ? mc->services : nullptr;
    // Only the simulated service can tell these things. With any other one the cast gives null,
    // and the members below become null or 0.
    const auto* ads = services ? dynamic_cast<const SimulatedAdService*>(services->ads.get()) : nullptr;
    o.key("ads");
    o.beginObject();
    put(o, "initialised", ads ? std::optional(ads->initialised()) : std::nullopt);
    // No ad on screen is written as null, not as the name of a kind.
    put(o, "showing",
        ads && ads->showing() != AdKind::None ? std::optional(adKindName(ads->showing())) : std::nullopt);
    o.key("shown");
    o.beginObject();
    put(o, "interstitial", ads ? ads->shownCount(AdKind::Interstitial) : 0);
    put(o, "rewarded", ads ? ads->shownCount(AdKind::Rewarded) : 0);
    o.end();
    o.end();
    const KVRateUs* rate = mc ? mc->kVRateUs.get() : nullptr;
    o.key("rate");
    o.beginObject();
    // "neverShown" and "laterShown" are states of the prompt itself; without the prompt the four
    // values are null and not false.
    if (rate) {
        put(o, "open", rate->isOpen());
        put(o, "stars", rate->starCount);
        put(o, "laterShown", rate->laterShown());
        put(o, "neverShown", rate->neverShown());
    } else {
        putNull(o, "open");
        putNull(o, "stars");
        putNull(o, "laterShown");
        putNull(o, "neverShown");
    }
    o.end();
    const SceneNode* internet = mc ? mc->internetUI.get() : nullptr;
    put(o, "internetScreen", internet ? std::optional(internet->activeInHierarchy()) : std::nullopt);
    put(o, "online",
        services && services->device ? std::optional(services->device->isOnline()) : std::nullopt);
    // What became of the saved progress, and the notice that tells the player.
    const StoreCondition* condition = services ? services->storeCondition.get() : nullptr;
    const StoreNotice* notice = cached(world_, storeNotice_);
    const std::string* noticeText = notice ? notice->shownText() : nullptr;
    o.key("store");
    o.beginObject();
    // Without a condition object the status is given as Ok, so this member is a word in each line.
    put(o, "status",
        StoreCondition::statusName(condition ? condition->status() : StoreCondition::Status::Ok));
    if (noticeText)
        put(o, "notice", std::string_view(*noticeText));
    else
        putNull(o, "notice");
    o.end();
    // The first-time guide: the step it shows now, and whether it is over for good.
    const FirstTimeGuide* guide = cached(world_, guide_);
    const std::optional<std::string_view> guideStep = guide ? guide->activeStepName() : std::nullopt;
    o.key("guide");
    o.beginObject();
    // The step is null both without a guide and while the guide shows none; "done" tells these
    // apart, being null only without a guide.
    if (guideStep)
        put(o, "step", *guideStep);
    else
        putNull(o, "step");
    put(o, "done", guide ? std::optional(guide->done()) : std::nullopt);
    o.end();
    writeSoundAndSettings(o);
    o.end();
}

// Writes the last two members of the state into the object that writeState still has open, and
// leaves it open for writeState to close.
template <class Out>
void GameProbe::writeSoundAndSettings(Out& o) const {
    const KvSound* sound = cached(world_, sound_);
    o.key("sound");
    o.beginObject();
    put(o, "effects", sound ? std::optional(sound->isSound) : std::nullopt);
    put(o, "music", sound ? std::optional(sound->isMusic) : std::nullopt);
    put(o, "musicPlaying", sound ? sound->musicPlaying() : false);
    o.key("last");
    o.beginArray();
    // Lists the sounds since the last mark and does not move it: two states with no
    // markSoundsReported between them repeat the same names.
    if (sound)
        sound->forEachPlayedSince(sound->reportedCount(), [&o](std::string_view name) { o.value(name); });
    o.end();
    o.end();
    const SettingsPanel* settings = cached(world_, settingsPanel_);
    o.key("settings");
    o.beginObject();
    put(o, "open", settings ? settings->isOpen() : false);
    o.end();
}

// To be called after the state that carries the names was written. Called before it, the sounds
// played up to then would be missing from that state.
void GameProbe::markSoundsReported() const {
    if (KvSound* sound = cached(world_, sound_))
        sound->markReported();
}

Json GameProbe::stateJson(uint64_t seed) const {
    // Starts as null and is made an object by the first beginObject.
    Json j;
    TreeOut out(j);
    writeState(out, seed);
    return j;
}

// Returns the probe's own buffer, which the next call overwrites; a caller that wants to keep the
// line has to copy it. Keeping the string between calls also keeps its capacity, so later lines
// seldom need to grow it. The text ends without a line break.
const std::string& GameProbe::stateLine(uint64_t seed) const {
    TextOut out(line_);
    writeState(out, seed);
    out.finish();
    return line_;
}

void GameProbe::fillState(AutoPlayState& s) const {
    // Cleared first, so whatever is skipped below for want of a level, panel or service stays
    // unset and does not show the last state's value.
    s.clear();
    // The line writes a number that is not finite as null, read as nothing.
    const auto number = [](double d) { return std::isfinite(d) ? std::optional(d) : std::nullopt; };
    // Repeats the look-ups of writeState without going through the text. What it skips and how it
    // counts must stay the same in both, or the bot would see another state than the line shows.
    const LevelControl* control = cached(world_, levelControl_);
    const LevelPC* level = control ? control->liveLevel() : nullptr;
    const PanelMain* main = cached(world_, panelMain_);

    s.time = number(world_.time().time);
    if (control) {
        s.phase = control->phaseName();
        s.levelNumber = control->levelNumber;
    }
    if (main) {
        const std::optional<bool> loading = shownNode(main->loadingUI);
        // True only when the loading screen exists and is not shown; a missing one does not count
        // as hidden.
        s.loadingHidden = loading && !*loading;
    }
    if (level) {
        const LevelPCState& ls = level->state();
        s.definition = ls.levelProperties.levelNumber;
        s.money = ls.moneyTotal;
        s.nextLevelValue = ls.levelProperties.nextLevelValue;
        s.playTime = number(ls.levelTotalTime);
        s.served = ls.currentPersonCount_FinishedToilet;
        s.arrived = ls.currentPersonCount_Total;
        // Left as clear() set it when there is no finish, which corresponds to the null in the
        // line.
        if (const SceneNode* finish = ls.nextAreaTrf.get(); finish && !finish->isDestroyed())
            s.finishActive = finish->activeInHierarchy();

        for (size_t i = 0; i < ls.toiletPCsList.size(); ++i) {
            const ToiletPC* t = ls.toiletPCsList[i].get();
            // The same test as in putStalls, so `index` is again the place in the list.
            if (!t || t->isDestroyed())
                continue;
            // The reference holds only until the next emplace_back, which may move the elements;
            // it is not used beyond this turn of the loop.
            AutoPlayState::Element& e = s.stalls.emplace_back();
            e.index = int(i);
            e.state = t->isOpenToilet;
            e.kind = t->openedType;
            e.price = t->openedMoney;
            e.number = t->toiletNumber;
            e.type = int32_t(t->enumToiletType);
            e.direction = int32_t(t->direction);
            e.full = t->isFull;
        }
        for (size_t i = 0; i < ls.waitPointPCsList.size(); ++i) {
            const WaitPointPC* w = ls.waitPointPCsList[i].get();
            if (!w || w->isDestroyed())
                continue;
            // Spots have no number, type or direction, so those fields of the shared Element keep
            // their initial values here.
            AutoPlayState::Element& e = s.spots.emplace_back();
            e.index = int(i);
            e.state = w->isOpened;
            e.kind = w->openedType;
            e.price = w->openedMoney;
            e.full = w->isFull;
            e.ready = w->isReadyClick;
        }
        for (const Ref<PersonPC>& ref : ls.allPerson) {
            const PersonPC* p = ref.get();
            if (!p || p->isDestroyed())
                continue;
            const PersonProperties& props = p->state().personProperties;
            AutoPlayState::Customer& c = s.customers.emplace_back();
            // An id past the signed range reads back wrapped, as the reader takes it.
            c.id = int64_t(p->id());
            c.mode = int32_t(p->state().personMode);
            c.kind = int32_t(props.enumGenericPersonProperties);
            c.number = props.toiletNumber;
            c.direction = int32_t(props.direction);
            c.type = int32_t(props.toiletType);
            c.money = props.money;
            c.spot = positionIn(ls.waitPointPCsList, p->state().connectedWaitPointPC.get());
        }
    }

    const MainControl* mc = cached(world_, mainControl_);
    const PlatformServices* services = mc ? mc->services : nullptr;
    const auto* ads = services ? dynamic_cast<const SimulatedAdService*>(services->ads.get()) : nullptr;
    // Left unset when no ad is on screen, as the line writes null.
    if (ads && ads->showing() != AdKind::None)
        s.adShowing = adKindName(ads->showing());
    if (const KVRateUs* rate = mc ? mc->kVRateUs.get() : nullptr) {
        s.rateOpen = rate->isOpen();
        s.rateNeverShown = rate->neverShown();
        s.rateLaterShown = rate->laterShown();
    }
}

Json GameProbe::sentJson() const {
    // Both senders' records go into this one list, and it is made an array at once so that it
    // comes out as [] and not null when there are none.
    Json records = Json::array();
    const MainControl* mc = cached(world_, mainControl_);
    if (!mc)
        return Json{{"sent", records}};
    // The start-up sender's one record comes before any of the game's.
    for (const KVInternetSend* sender : {mc->kVInternetSendFirstSetting.get(), mc->kVInternetSend.get()}) {
        if (!sender)
            continue;
        for (const auto& record : sender->sentRecords()) {
            // Fields are [name, value] pairs in an array and not members of an object, so their
            // order and a repeated name are kept.
            Json fields = Json::array();
            for (const auto& [name, value] : record.fields)
                fields.push_back(Json::array({name, value}));
            records.push_back(Json{{"table", std::string(enumName(record.table))}, {"fields", fields}});
        }
    }
    // The library reads a list of pairs that begin with a string as an object, so this is {"sent":
    // [...]}.
    return Json{{"sent", records}};
}

// Finds the volume in three steps: the element by its place in the list, the tag from object and
// part, and the volume with that tag below the element. A failure comes back as a status with a
// reason in `why`, and `point` is meant for use only with Aimed.
TapAim GameProbe::tapTarget(TapObject object, int index, TapPart part) const {
    TapAim aim;
    const LevelControl* control = cached(world_, levelControl_);
    const LevelPC* level = control ? control->liveLevel() : nullptr;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on " " + std::string.
    std::string what(objectName(object));
    if (object != TapObject::Finish) {
        what += ' ';
        what += std::to_string(index);
    }
    if (!level) {
        // Without a level a stall or spot counts as a wrong index, but the finish, which has no
        // index, as hidden.
        aim.status = object == TapObject::Finish ? TapAim::Status::Hidden : TapAim::Status::NoSuchIndex;
        aim.why = "there is no " + what + " (no level)";
        return aim;
    }
    if (object == TapObject::Finish) {
        const SceneNode* finish = level->state().nextAreaTrf.get();
        // A missing plate or volume is passed on as null, which aimAt reports as hidden.
        return aimAt(finish ? taggedVolume(*finish, "KVNextArea") : nullptr, "the finish");
    }
    const SceneNode* element = nullptr;
    if (object == TapObject::Stall) {
        // The sign is tested before the cast to size_t. For stall 7 in a level of five the reason
        // reads "there is no stall 7 (the level has 5)".
        if (index < 0 || size_t(index) >= level->state().toiletPCsList.size()) {
            aim.status = TapAim::Status::NoSuchIndex;
            aim.why = "there is no " + what + " (the level has " +
                      std::to_string(level->state().toiletPCsList.size()) + ")";
            return aim;
        }
        // An index in range whose stall is gone leaves `element` null. The answer is then "hidden"
        // and not "no such index", since the list still has that place.
        if (const ToiletPC* t = level->state().toiletPCsList[size_t(index)].get())
            element = &t->node();
    } else {
        if (index < 0 || size_t(index) >= level->state().waitPointPCsList.size()) {
            aim.status = TapAim::Status::NoSuchIndex;
            aim.why = "there is no " + what + " (the level has " +
                      std::to_string(level->state().waitPointPCsList.size()) + ")";
            return aim;
        }
        if (const WaitPointPC* w = level->state().waitPointPCsList[size_t(index)].get())
            element = &w->node();
    }
    const std::string base = object == TapObject::Stall ? "KVToilet" : "KVWaitPoint";
    // A stall's price gives "KVToiletMoney", a spot's video "KVWaitPointVideo", and the element
    // itself the bare base. The words must match the tags in the scene exactly, or the target is
    // reported as hidden.
    const std::string tag = base + (part == TapPart::Price ? "Money" : part == TapPart::Video ? "Video" : "");
    // Used for the message only, as in "stall 2's price is hidden".
    const std::string label = what + (part == TapPart::Price   ? "'s price"
                                      : part == TapPart::Video ? "'s video"
                                                               : "");
    return aimAt(element ? taggedVolume(*element, tag) : nullptr, label);
}

SceneNode* GameProbe::hudRoot() const {
    // The game's HUD root carries its PanelMain.
    if (PanelMain* panel = cached(world_, panelMain_))
        return &panel->node();
    // Without the game (the preview scene), the first overlay below the root stands in.
    SceneNode* root = root_.get();
    // Null goes back when there is neither a panel nor a live root with a canvas below it, so a
    // caller has to test the result.
    if (!root || root->isDestroyed())
        return nullptr;
    Canvas* canvas = root->getComponentInChildren<Canvas>(true);
    return canvas ? &canvas->node() : nullptr;
}

TapAim GameProbe::aimAt(const TriggerVolume* volume, std::string_view what) const {
    TapAim aim;
    // The null test comes first, as tapTarget passes null for whatever it did not find. A volume
    // that is switched off cannot be tapped and is therefore given no point.
    if (!volume || volume->isDestroyed() || !volume->isActiveAndEnabled()) {
        aim.status = TapAim::Status::Hidden;
        aim.why = std::string(what) + " is hidden";
        return aim;
    }
    const Camera* camera = world_.mainCamera();
    if (!camera) {
        aim.status = TapAim::Status::OffScreen;
        aim.why = "there is no camera to see " + std::string(what);
        return aim;
    }
    // Aims at the centre of the volume's shape in the world, not at the node's position, which can
    // lie elsewhere.
    const Vec3 p = camera->worldToScreenPoint(volume->worldShape().center);
    const Vec2 screen = world_.viewportSize();
    // The depth must be positive, since a point behind the camera can still land within the
    // screen's width and height. Written as negated "inside" tests so that a NaN, for which each
    // comparison is false, also counts as off the screen. The edges are inside, as for "tap X Y".
    if (!(p.z > 0) || !(p.x >= 0 && p.x <= screen.x && p.y >= 0 && p.y <= screen.y)) {
        aim.status = TapAim::Status::OffScreen;
        aim.why = std::string(what) + " is off the screen";
        return aim;
    }
    aim.status = TapAim::Status::Aimed;
    // Keeps y as the camera gave it; it is not turned to count from the top, as the bubble's point
    // in putCustomers is.
    aim.point = Vec2(p.x, p.y);
    return aim;
}

} // namespace sk
