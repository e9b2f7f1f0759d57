#pragma once
// What the live level asks of the root controller, beyond what the panels and services ask: the game
// controller as the level's host. The root controller implements it and hands itself over when level
// creation sets the level up.

#include "presentation/PresentationRoot.h"

namespace sk {

class LevelHost;

class LevelRoot : public PresentationRoot {
  public:
    // The game controller; null when the level runs without one (tests, a level being torn down).
    virtual LevelHost* levelHost() const = 0;

  protected:
    LevelRoot() = default;
};

} // namespace sk
