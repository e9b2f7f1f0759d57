/*
 * Shows and hides two admin panels by button index. Each toggle flips the panel's own active flag,
 * whatever its parents' state; unknown indexes and unset panels are ignored.
 */
#include "presentation/PanelAdmin.h"

#include "presentation/PresentationRoot.h"

namespace sk {

namespace {

void toggle(const Ref<SceneNode>& node) {
    if (SceneNode* n = node.get())
        n->setActive(!n->activeSelf());
}

} // namespace

void PanelAdmin::onStart() {
    if (SceneNode* panel = panelOpen.get())
        panel->setActive(false);
}

void PanelAdmin::buttonClickedIndex(int32_t index) {
    if (index == 1)
        toggle(panelOpen);
    else if (index == 11)
        toggle(duzenlePanel);
}

void PanelAdmin::firstSetting(PresentationRoot& mc_) {
    mc = mc_;
}

} // namespace sk
