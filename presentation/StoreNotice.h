#pragma once
// The notice on the game screen that tells the player what became of their saved progress: shown when
// the store's condition changes, taken away by a tap on it or after a few seconds of play.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/services/StoreCondition.h"
#include "engine/ui/UIText.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sk {

class StoreNotice : public Component {
  public:
    static constexpr float showSeconds = 4;

    // The program's record of the store's condition (the platform services'); null shows nothing.
    std::shared_ptr<const StoreCondition> condition;
    // The tappable banner, hidden while there is nothing to tell, and its text.
    Ref<SceneNode> panel;
    Ref<UIText> text;

    void update(float dt) override;
    // The tap on the banner.
    void dismiss();
    // The text the player sees now; null while the banner is not on screen.
    const std::string* shownText() const;

  private:
    uint32_t told_ = 0;
    float shownFor_ = 0;
};

} // namespace sk
