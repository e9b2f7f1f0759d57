#pragma once
// A hidden admin overlay that only opens and closes its own panels.
// It sees the root controller as a PresentationRoot, given at set-up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

#include <cstdint>

namespace sk {

class PresentationRoot;

class PanelAdmin : public Component {
  public:
    Ref<PresentationRoot> mc;
    Ref<SceneNode> panelOpen;
    Ref<SceneNode> duzenlePanel;

    // Closes the admin panel once the overlay exists.
    void onStart() override;

    // 1: toggle the admin panel; 11: toggle its sub-panel.
    void buttonClickedIndex(int32_t index);
    void firstSetting(PresentationRoot& mc_);
};

} // namespace sk
