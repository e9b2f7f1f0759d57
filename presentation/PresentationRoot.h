#pragma once
// What the panels, the camera and the sound ask of the root controller, beyond what the services ask:
// the main panel and the game behind the HUD. The root controller implements it.

#include "services/ServicesRoot.h"

namespace sk {

class HudGame;
class PanelMain;

class PresentationRoot : public ServicesRoot {
  public:
    // The screens' controller; null before start-up has found it.
    virtual PanelMain* mainPanel() const = 0;
    // The game controller as the HUD sees it; null when there is none.
    virtual HudGame* hudGame() const = 0;

  protected:
    PresentationRoot() = default;
};

} // namespace sk
