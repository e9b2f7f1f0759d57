#pragma once
// What the live level asks of the game controller: money, the snapshot, reports, the video buttons'
// colour and the customer template. The game controller implements it.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>

namespace sk {

class PersonPC;

class LevelHost {
  public:
    virtual ~LevelHost() = default;
    virtual void addMoney(int32_t money, bool animation_, Vec3 trfVector) = 0;
    virtual void saveLevel() = 0;
    virtual void sendToServer(int32_t levelStatus_, int32_t value1, int32_t value2, std::string info) = 0;
    virtual void videoReklamKontrol() = 0;
    // The customer template every customer is copied from; null when there is none.
    virtual PersonPC* customerTemplate() const = 0;

  protected:
    LevelHost() = default;
    LevelHost(const LevelHost&) = default;
    LevelHost& operator=(const LevelHost&) = default;
};

} // namespace sk
