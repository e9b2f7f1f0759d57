#pragma once
// The HUD root: holds the loading, game and end screens and sets up the game-screen controller.
// It sees the root controller as a PresentationRoot, given at set-up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/scene/Material.h"

#include <string>
#include <vector>

namespace sk {

class PresentationRoot;
class PanelGame;

class PanelMain : public Component {
  public:
    Ref<PresentationRoot> mc;
    // The loading screen, shown and hidden by MainControl::showLoading.
    Ref<SceneNode> loadingUI;
    // The game screen; its child "TextPersonCount" is the level caption.
    Ref<SceneNode> gameUI;
    // The end screen; child "Text_Title" and the next button.
    Ref<SceneNode> endUI;
    Ref<PanelGame> panelGame;
    // Nothing in the game reads it.
    std::vector<MaterialPtr> matColor1;
    std::vector<MaterialPtr> matColor2;
    std::vector<MaterialPtr> matColor3;
    std::vector<MaterialPtr> matColor4;
    std::vector<MaterialPtr> matColor5;

    void firstSetting(PresentationRoot& mc_);
    void setCustomize();

    // A one-line message on the loading screen (its "TextMessage" child), e.g. when a level cannot be
    // built; an empty text hides the line.
    void showLoadingMessage(const std::string& message);
};

} // namespace sk
