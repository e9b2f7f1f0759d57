#pragma once
// Level creation: picks the built-in definition for the player's level, builds the level from its
// template under the game ground, and lays a resumed snapshot over it.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace sk {

class MainControl;
class LevelPC;
class JsonLevelProperties;
class JsonLevelSave;

class LevelCreate : public Component {
  public:
    Ref<MainControl> mc;

    void firstSetting();
    // Builds the level for levelControl.levelNumber and makes it the controller's currentLevel. A
    // definition the template cannot carry builds nothing (logged, message on the loading screen) and
    // leaves currentLevel empty.
    void levelCerate1_Level();
    void levelCreate();
    // Lays levelControl.jsonLevelSave over the live level. False (logged, nothing changed) when the
    // snapshot holds values the level cannot take; the level then plays fresh.
    bool createLevel2_saveLevelSetting();

    // Why `definition` cannot be built on `level` (a template), or "" when it can.
    static std::string templateProblem(const JsonLevelProperties& definition, const LevelPC& level);
    // Why `snapshot` cannot be laid over `level`, or "" when it can.
    static std::string snapshotProblem(const JsonLevelSave& snapshot, const LevelPC& level);

  private:
    void failCreation(const std::string& reason);
};

} // namespace sk
