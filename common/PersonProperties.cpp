/*
 * Draws what a customer demands of a stall, together with the pay, and later tests a stall against
 * that demand. The constructor sets a neutral demand and a base pay, then the chosen kind collects
 * candidates from the open stalls, picks one and replaces the pay. When there is nothing suitable
 * to pick from, it returns early as Normal with the neutral values intact. isControl reads those
 * same neutral values as "no requirement", so the two have to stay in step.
 */
#include "common/PersonProperties.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"

#include <array>
#include <utility>

namespace sk {

namespace {

// Inclusive at both ends, as the pay tables read.
int32_t drawInclusive(Random& random, int32_t lo, int32_t hi) {
    // Random::range leaves out its upper end, so 50 to 60 is asked for as range(50, 61); `hi` must
    // stay below the largest int32_t.
    return random.range(lo, hi + 1);
}

bool isSide(EnumDirection d) {
    return d == EnumDirection::Left || d == EnumDirection::Right;
}

// The count table covers stall numbers 0..99; a number outside it can never be asked for.
constexpr int32_t numberTableSize = 100;
bool inNumberTable(int32_t n) {
    return n >= 0 && n < numberTableSize;
}

} // namespace

PersonProperties::PersonProperties(EnumDirection direction_, int32_t toiletNumber_,
                                   EnumToiletType toiletType_)
    : direction(direction_), toiletNumber(toiletNumber_), toiletType(toiletType_) {}

PersonProperties::PersonProperties(EnumGenericPersonProperties kind, const std::vector<StallFacts>& stalls,
                                   Random& random) {
    toiletType = EnumToiletType::Blank;
    enumGenericPersonProperties = kind;
    direction = EnumDirection::Blank;
    toiletNumber = 0;
    // This base pay is drawn for every kind, even if a later draw replaces it. Removing or moving
    // it would shift the results of later draws from the same source.
    money = drawInclusive(random, 50, 60);

    auto lower = [this] { enumGenericPersonProperties = EnumGenericPersonProperties::Normal; };
    auto isOpen = [](const StallFacts& s) { return s.isOpenToilet == 2; };

    switch (kind) {
    case EnumGenericPersonProperties::Number: {
        // Kept between draws: one is made at every arrival.
        thread_local std::vector<int32_t> candidates;
        candidates.clear();
        // Number 0 is skipped because isControl takes it as no demand. A number shared by two open
        // stalls is listed twice and is thus twice as likely.
        for (const auto& s : stalls)
            if (isOpen(s) && s.toiletNumber != 0)
                candidates.push_back(s.toiletNumber);
        if (candidates.empty()) {
            lower();
            return;
        }
        toiletNumber = candidates[random.index(candidates.size())];
        money = drawInclusive(random, 55, 80);
        break;
    }
    case EnumGenericPersonProperties::ToiletType: {
        // Kept between draws: one is made at every arrival.
        thread_local std::vector<EnumToiletType> candidates;
        // The list outlives the call, so without clearing, stalls from an earlier draw would still
        // be candidates.
        candidates.clear();
        for (const auto& s : stalls)
            if (isOpen(s) && s.enumToiletType != EnumToiletType::Toilet0)
                candidates.push_back(s.enumToiletType);
        if (candidates.empty()) {
            lower();
            return;
        }
        toiletType = candidates[random.index(candidates.size())];
        money = drawInclusive(random, 80, 100);
        break;
    }
    case EnumGenericPersonProperties::Direction: {
        bool left = false, right = false;
        for (const auto& s : stalls) {
            if (!isOpen(s))
                continue;
            left = left || s.direction == EnumDirection::Left;
            right = right || s.direction == EnumDirection::Right;
        }
        // A side is demanded only when both have an open stall; with open stalls on the left
        // alone, the kind becomes Normal.
        if (!(left && right)) {
            lower();
            return;
        }
        const std::array<EnumDirection, 2> candidates{EnumDirection::Left, EnumDirection::Right};
        direction = candidates[random.index(candidates.size())];
        money = drawInclusive(random, 70, 90);
        break;
    }
    case EnumGenericPersonProperties::DirectionNumber: {
        // Counts how many open side stalls carry each number. With Left 3, Right 3 and Left 4
        // open, number 3 counts two and 4 counts one, so the candidates are (Left, 3) and (Right,
        // 3).
        std::array<int32_t, numberTableSize> counts{};
        for (const auto& s : stalls)
            if (isOpen(s) && isSide(s.direction) && inNumberTable(s.toiletNumber))
                ++counts[size_t(s.toiletNumber)];
        // Kept between draws: one is made at every arrival.
        thread_local std::vector<std::pair<EnumDirection, int32_t>> candidates;
        candidates.clear();
        for (const auto& s : stalls)
            if (isOpen(s) && isSide(s.direction) && inNumberTable(s.toiletNumber) &&
                counts[size_t(s.toiletNumber)] >= 2)
                candidates.emplace_back(s.direction, s.toiletNumber);
        if (candidates.empty()) {
            lower();
            return;
        }
        const auto& pick = candidates[random.index(candidates.size())];
        direction = pick.first;
        toiletNumber = pick.second;
        money = drawInclusive(random, 90, 100);
        break;
    }
    // Asks nothing of the stall and differs from Normal in its pay alone.
    case EnumGenericPersonProperties::Ads:
        money = drawInclusive(random, 500, 599);
        break;
    case EnumGenericPersonProperties::Blank:
    case EnumGenericPersonProperties::Normal:
    // This kind draws no demand: it keeps its name, the neutral values and the base pay.
    case EnumGenericPersonProperties::ToiletTypeNumber:
        break;
    }
}

// All demands that are set must hold together: direction Left with number 3 accepts a left stall
// numbered 3 and refuses a right one. With nothing set, every stall passes.
bool PersonProperties::isControl(const StallFacts& toilet) const {
    bool ok = toiletNumber <= 0 || toilet.toiletNumber == toiletNumber;
    if (direction != EnumDirection::Blank)
        ok = ok && toilet.direction == direction;
    if (toiletType != EnumToiletType::Blank)
        ok = ok && toilet.enumToiletType == toiletType;
    return ok;
}

} // namespace sk
