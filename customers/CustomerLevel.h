#pragma once
// What a customer asks of the level it walks in, beyond what its stall and spot ask: the walk rows,
// the exit, the use times, the bubble scale, the visit counters and the payment. The live level
// implements it and hands itself over when it sets each customer up.

#include "engine/core/Math.h"
#include "fixtures/FixtureLevel.h"

#include <cstddef>
#include <cstdint>

namespace sk {

class SceneNode;
class PersonPC;

class CustomerLevel : public FixtureLevel {
  public:
    // How many rows of walk points the level has (a walk's path has room for that many and a few more).
    virtual size_t walkRowCount() const = 0;
    // The parent of the exit points; null when the level has none.
    virtual SceneNode* exitPoints() const = 0;
    // waitPersonToiletTime and waitPersonToiletFixedTime.
    virtual float useTimeBase() const = 0;
    virtual float useTimeFixed() const = 0;
    // The scale of the speech bubbles for the camera's distance.
    virtual float bubbleScale() const = 0;
    // One more customer arrived at a spot (currentPersonCount_Total) or was served
    // (currentPersonCount_FinishedToilet).
    virtual void countArrival() = 0;
    virtual void countServed() = 0;
    // A served customer's pay, with a coin flight from `from` to the counter.
    virtual void payForVisit(int32_t money, Vec3 from) = 0;
    // A customer on its way out has reached the exit without entering the exit volume (it set out
    // from inside it); the level takes it as the volume would.
    virtual void reachedExit(PersonPC& person) = 0;

  protected:
    CustomerLevel() = default;
};

} // namespace sk
