#pragma once
// What one customer requires of a stall and what it pays after using one.

#include "common/EnumDirection.h"
#include "common/EnumGenericPersonProperties.h"
#include "common/EnumToiletType.h"

#include <cstdint>
#include <vector>

namespace sk {

class Random;

class PersonProperties {
  public:
    EnumDirection direction = EnumDirection::Blank;
    int32_t toiletNumber = 0;
    EnumToiletType toiletType = EnumToiletType::Blank;
    EnumGenericPersonProperties enumGenericPersonProperties = EnumGenericPersonProperties::Blank;
    int32_t money = 0;

    // The facts of one stall that a requirement is drawn from.
    struct StallFacts {
        int32_t isOpenToilet = 0;
        int32_t toiletNumber = 0;
        EnumToiletType enumToiletType = EnumToiletType::Toilet0;
        EnumDirection direction = EnumDirection::Blank;
    };

    PersonProperties() = default;
    // The three requirement values; kind Blank, no pay.
    PersonProperties(EnumDirection direction_, int32_t toiletNumber_, EnumToiletType toiletType_);
    // Draws a requirement of `kind` from the level's stalls (their facts in list order; only the open
    // ones count) and the pay, with the level's random source. A kind that the open stalls cannot
    // satisfy is lowered to Normal.
    PersonProperties(EnumGenericPersonProperties kind, const std::vector<StallFacts>& stalls, Random& random);

    // True when the stall (`ToiletPC::stallFacts`) meets the requirement. Open, free or full is the
    // caller's business.
    bool isControl(const StallFacts& toilet) const;
};

} // namespace sk
