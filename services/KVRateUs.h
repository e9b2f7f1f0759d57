#pragma once
// The rating prompt shown between levels: stars, like / later / never buttons, the choice reported to
// the server, the store page opened on a like, and its counters kept in the store.
// It sees the root controller as a ServicesRoot, given by the scene builder.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sk {

class SceneNode;
class ServicesRoot;
class UIImage;
class UIButton;

class KVRateUs : public Component {
  public:
    static constexpr std::string_view markerKey = "kv_rateus";
    static constexpr std::string_view shownKey = "kvrate_kacdefagosterildi";
    static constexpr std::string_view neverKey = "kvrate_birdahagosterilmesin_mi";
    static constexpr std::string_view gamesSinceKey = "kvrate_ensongosterimdensonrakacoyungecti";

    Ref<SceneNode> gm;
    Ref<ServicesRoot> mc;
    Ref<UIImage> backGround;
    // Nothing in the game reads it.
    Ref<UIButton> button_Like;
    Ref<UIButton> button_MaybeLater;
    Ref<UIButton> button_DontAskAgain;
    std::vector<Ref<SceneNode>> stars;
    int32_t kvrate_kacdefagosterildi = 0;
    int32_t kvrate_birdahagosterilmesin_mi = 0;
    int32_t kvrate_ensongosterimdensonrakacoyungecti = 0;
    int32_t dontAskAgainButunu_kacGosterimdensonraciksin = 3;
    int32_t starCount = 0;

    // Closes the panel and makes the stored counters on the first run.
    void firstSetting();
    // Opens the prompt unless it is switched off or the player chose never.
    void setRateUs();
    // 0 like, 1 later, 2 never; any other index is ignored.
    void buttonClickedIndex(int32_t index);
    // Star `index` (0-based) and those before it filled.
    void starButtonClicked_index(int32_t index);

    // Key T opens the prompt in every build.
    void update(float deltaTime) override;

    // Whether the panel is open (for the driver's state line).
    bool isOpen() const;
    // Whether the later / never buttons are currently offered.
    bool laterShown() const;
    bool neverShown() const;

  private:
    void show();
    // Reloads the three counters from the store.
    void playerPrefDegerleriniAl();
    void sendChoice(int32_t starCountValue);
    // Timer end: the later button, and the never button from the threshold showing on.
    void revealButtons();

    // The backdrop's own colour, taken at the first fade, so that a prompt opened again mid-fade still
    // fades in to full colour.
    std::optional<Rgba> backdropColor_;
};

} // namespace sk
