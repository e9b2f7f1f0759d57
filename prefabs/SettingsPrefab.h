#pragma once
// The settings button in the game screen's top bar and the settings panel it opens, built into the HUD.

namespace sk {

class SceneNode;
class SettingsPanel;

class SettingsPrefab {
  public:
    // Node names: the button under the HUD's game screen, the panel under the HUD root, and its
    // buttons under the panel's "Panel".
    static constexpr const char* buttonName = "SettingsButton";
    static constexpr const char* panelName = "SettingsUI";
    static constexpr const char* soundName = "SoundButton";
    static constexpr const char* musicName = "MusicButton";
    static constexpr const char* vibrationName = "VibrationButton";
    static constexpr const char* resumeName = "ResumeButton";

    // Adds both to the HUD built by HudPrefab::build (`hud` is its root), the panel hidden and on top of
    // the HUD's screens.
    static SettingsPanel& build(SceneNode& hud);
};

} // namespace sk
