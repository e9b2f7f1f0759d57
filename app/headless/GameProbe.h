#pragma once
// What the play driver reads of the game: the game's fields of the state line, where a tap on a stall,
// a spot or the finish lands, and the HUD root. The one file of the driver that knows the game's classes.

#include "app/headless/TapAim.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

class World;
class LevelControl;
class PanelMain;
class MainControl;
class StoreNotice;
class FirstTimeGuide;
class TriggerVolume;
class AutoPlayState;
class KvSound;
class SettingsPanel;

class GameProbe {
  public:
    // `root`: the node the game scene builder returned (may be null: the preview scene).
    GameProbe(World& world, Ref<SceneNode> root) : world_(world), root_(root) {}

    // The state line's object: the clock and the seed, then the game's own fields, in a fixed order
    // (tests and support tools read them by name).
    nlohmann::ordered_json stateJson(uint64_t seed) const;
    // The same as the line's text (stateJson dumped compactly), written without building the tree; valid
    // until the next call.
    const std::string& stateLine(uint64_t seed) const;
    // The state's `sound.last` lists the effects played since the driver's previous "state": the driver
    // calls this once it has printed one. Reading the state changes nothing, so the bot's and the page's
    // reads take nothing away from the driver's.
    void markSoundsReported() const;

    // What the autoplay bot reads of the state line, taken from the game itself: each member as
    // AutoPlayState::readFrom would read it off stateLine at this moment (the line costs the bot far
    // more to write and read than the game costs to play).
    void fillState(AutoPlayState& state) const;

    // {"sent": [...]}: the records reported since start, each with its table and its fields in order
    // (as [name, value] pairs).
    nlohmann::ordered_json sentJson() const;

    // Where to touch for "tap stall|spot I [price|video]" and "tap finish".
    TapAim tapTarget(TapObject object, int index, TapPart part) const;

    // The node "tap button PATH" starts from; null while there is none.
    SceneNode* hudRoot() const;

    // The screen point of a tap volume's centre as the main camera sees it now, or why there is none.
    // `what` names the target in the messages.
    TapAim aimAt(const TriggerVolume* volume, std::string_view what) const;

  private:
    // Writes the state into a tree or a text (GameProbe.cpp).
    template <class Out>
    void writeState(Out& out, uint64_t seed) const;
    // The state's "sound" and "settings" members.
    template <class Out>
    void writeSoundAndSettings(Out& out) const;

    World& world_;
    Ref<SceneNode> root_;
    mutable Ref<LevelControl> levelControl_;
    mutable Ref<PanelMain> panelMain_;
    mutable Ref<MainControl> mainControl_;
    mutable Ref<StoreNotice> storeNotice_;
    mutable Ref<FirstTimeGuide> guide_;
    mutable Ref<KvSound> sound_;
    mutable Ref<SettingsPanel> settingsPanel_;
    // stateLine's text, kept for its capacity.
    mutable std::string line_;
};

} // namespace sk
