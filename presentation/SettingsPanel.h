#pragma once
// The settings panel over the game: switches for the sound, the music and the vibrations, written to the
// player record, and a resume button. While it is open the world stands still and the panel alone
// takes the touches.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

#include <string>

namespace sk {

class PanelMain;
class UIImage;
class UIText;
class GameJson;

class SettingsPanel : public Component {
  public:
    enum class Switch { Sound, Music, Vibration };

    // The HUD's main panel, whose root controller holds the player record.
    Ref<PanelMain> pm;
    // The panel's node, shown while open (it covers the screen and blocks every touch under it).
    Ref<SceneNode> panel;
    // Each switch's label and face, by Switch.
    Ref<UIText> switchTexts[3];
    Ref<UIImage> switchFaces[3];

    // Shows the panel and holds the world still.
    void open();
    // The resume button: hides the panel and lets the world go on.
    void close();
    bool isOpen() const;
    // Flips the switch in the player record, stores the record and takes it into use.
    void toggle(Switch which);

    // "Sound: On", "Music: Off", ...
    static std::string switchText(Switch which, bool on);
    static bool switchValue(const GameJson& record, Switch which);

    void onDestroy() override;

  private:
    // The player record; null before start-up has read it.
    GameJson* record() const;
    void refresh();
};

} // namespace sk
