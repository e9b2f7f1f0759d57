#pragma once
// What the HUD asks of the game: the level number its captions show, where a translated tap goes, the
// end panel's next button and the payment of a landed coin. The game controller implements it.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <optional>

namespace sk {

class Component;
class KV_CatchReceiver;

class HudGame {
  public:
    virtual ~HudGame() = default;
    // The number of the level being played, for "Level N".
    virtual int32_t hudLevelNumber() const = 0;
    // A tap on the level finish.
    virtual void gameEnd(int32_t index) = 0;
    // A tap on a stall or a waiting spot (the element's own component) with its tap kind: 0 the
    // element, 1 its price, 2 its video label.
    virtual void tapStall(KV_CatchReceiver& stall, int32_t index) = 0;
    virtual void tapSpot(KV_CatchReceiver& spot, int32_t index) = 0;
    // The end panel's next button.
    virtual void nextLevel(int32_t index) = 0;
    // The level that money paid now is credited to (a coin in flight credits only the level it was
    // paid in); null while none lives.
    virtual Ref<Component> payingLevel() const = 0;
    virtual void addMoney(int32_t money, bool animation_, Vec3 trfVector) = 0;

    // What the end screen shows of the level just finished, from the level's own counters.
    struct LevelResult {
        // Money earned in the level's play: every credit to its money (customers' coins as they land).
        int32_t earned = 0;
        int32_t served = 0;
        // Customers who began waiting and were never served: their patience ran out, or the level
        // ended before their turn.
        int32_t lost = 0;
        float seconds = 0;
    };
    // Nothing while no level lives.
    virtual std::optional<LevelResult> levelResult() const { return std::nullopt; }

  protected:
    HudGame() = default;
    HudGame(const HudGame&) = default;
    HudGame& operator=(const HudGame&) = default;
};

} // namespace sk
