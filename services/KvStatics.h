#pragma once
// The analytics hooks: game started, level started, level finished, forwarded to the analytics kit
// while the remote setting allows it.
// It sees the root controller as a ServicesRoot, found on its own node at set-up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sk {

class ServicesRoot;
class AnalyticsKit;

class KvStatics : public Component {
  public:
    // One call of a hook, and what the kit was given for it.
    struct Event {
        enum class Kind { GameStart, LevelStart, LevelFinished };
        Kind kind = Kind::GameStart;
        int32_t levelNumber = 0; // 0 for GameStart
        bool isLevelComplete = false;
        int32_t score = 0;
        // Whether the remote switch let the event through to the kit.
        bool toKit = false;
    };

    void firstSetting();
    void gameStart();
    void levelStart(int32_t levelNumber);
    void levelFinished(int32_t levelNumber, bool isLevelComplete, int32_t score);

    // Every hook call so far, oldest first; the program's analytics kit gets those let through.
    const std::vector<Event>& events() const { return events_; }

  private:
    // The remote switch isPublishertatics, read at each call; 0 without settings.
    int32_t publisherSwitch() const;
    // The program's kit; null when there is none.
    AnalyticsKit* kit() const;

    Ref<ServicesRoot> mc;
    std::vector<Event> events_;
};

} // namespace sk
