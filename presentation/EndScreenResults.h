#pragma once
// The end screen's account of the level just finished (earnings, customers served and lost, time
// played) and its celebration: stars that pop in and confetti that falls while the screen shows.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "presentation/HudGame.h"

#include <string>
#include <vector>

namespace sk {

class UIText;

class EndScreenResults : public Component {
  public:
    // The node under the end screen that carries this component.
    static constexpr const char* nodeName = "Results";

    Ref<UIText> earnedText;
    Ref<UIText> servedText;
    Ref<UIText> lostText;
    Ref<UIText> timeText;
    // The plate holding the four lines; it pops in.
    Ref<SceneNode> plate;
    Ref<SceneNode> stars;
    // Confetti pieces, children of one full-screen node.
    Ref<SceneNode> confetti;

    // Fills the lines and starts the celebration.
    void show(const HudGame::LevelResult& result);

    // "m:ss" of whole seconds played.
    static std::string timeLine(float seconds);
    static std::string earnedLine(int32_t earned) { return "Earned $" + std::to_string(earned); }
    static std::string servedLine(int32_t served) { return "Served " + std::to_string(served); }
    static std::string lostLine(int32_t lost) { return "Lost " + std::to_string(lost); }

    void update(float dt) override;

  private:
    struct Piece {
        Ref<SceneNode> node;
        Vec2 from{0};
        float speed = 0;
        float spin = 0;
        float sway = 0;
    };
    std::vector<Piece> pieces_;
    float clock_ = 0;
};

} // namespace sk
