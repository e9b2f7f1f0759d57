#pragma once
// What the HUD asks of the game: the level number its captions show, where a translated tap goes, the
// end panel's next button and the payment of a landed coin. The game controller implements it.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>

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

  protected:
    HudGame() = default;
    HudGame(const HudGame&) = default;
    HudGame& operator=(const HudGame&) = default;
};

} // namespace sk
