/*
 * Finds the game-screen controller on its own node and sets it up, and writes the loading screen's
 * message line.
 */
#include "presentation/PanelMain.h"

#include "engine/ui/UIText.h"
#include "presentation/PanelGame.h"
#include "presentation/PresentationRoot.h"

namespace sk {

void PanelMain::firstSetting(PresentationRoot& mc_) {
    mc = mc_;
    panelGame = node().getComponent<PanelGame>();
    if (PanelGame* game = panelGame.get())
        game->firstSetting();
}

void PanelMain::setCustomize() {}

void PanelMain::showLoadingMessage(const std::string& message) {
    SceneNode* loading = loadingUI.get();
    SceneNode* line = loading ? loading->find("TextMessage") : nullptr;
    if (!line)
        return;
    if (auto* text = line->getComponent<UIText>())
        text->text = message;
    // An empty text still overwrites the old words before the line is hidden.
    line->setActive(!message.empty());
}

} // namespace sk
