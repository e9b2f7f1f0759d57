// The play clock, the requirement mix, making and dispatching customers, their routes, removal at the
// exit and the level's end.

#include "level/LevelPC.h"

#include "common/EnumDirection.h"
#include "common/EnumGenericPersonProperties.h"
#include "common/EnumPersonMode.h"
#include "common/EnumToiletType.h"
#include "common/KVCatch.h"
#include "common/KvFunc.h"
#include "common/PersonProperties.h"
#include "customers/PersonPC.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/ToiletTypePC.h"
#include "fixtures/WaitPointPC.h"
#include "level/LevelHost.h"

#include <algorithm>
#include <cmath>

namespace sk {

using Kind = EnumGenericPersonProperties;

namespace {

// Runs the flow of customers through a level in play. The clock in update triggers startPerson,
// which tops up a queue of requirement kinds, turns the front kind into a customer and sends the
// longest-waiting customer to a random free spot. nextPersonPCList holds customers not yet sent to
// a spot, while allPerson also keeps those already sent, so removal has to touch both lists.
// Customers who leave through the exit volume go into a pool that createNextPerson empties before
// it clones the template. gameEnd stops the clock and walks the remaining customers out.
bool isLeaving(const PersonPC& person) {
    return person.mode() == EnumPersonMode::FinishToiletWalking ||
           person.mode() == EnumPersonMode::FinishWalking;
}

// Stalls with any other direction do not count towards the Direction and DirectionNumber
// requirements in createNextPersons.
bool isSided(EnumDirection direction) {
    return direction == EnumDirection::Left || direction == EnumDirection::Right;
}

} // namespace

// The spawn test comes before the subtraction, so a wait that drops below zero in one frame spawns
// in the next, and the newly drawn wait already loses that frame's dt. While isPlay is false
// neither the countdown nor levelTotalTime moves, but the O key still rescales the bubbles.
void LevelPC::update(float dt) {
    if (world().input().wasPressed(Key::O))
        bubleSizeControl();
    if (!isPlay)
        return;
    if (waitNextPerson2 < 0)
        startPerson();
    waitNextPerson2 -= dt;
    levelTotalTime += dt;
}

// Each open stall or spot shortens both ends of the spawn interval, down to fixed floors. With 5
// open the range is 2 to about 7.2; with 15 open both formulas fall below their floors, which
// leaves 0.5 to 2. It has to run again whenever something opens, since startPerson only reads the
// stored bounds.
void LevelPC::set_waitNextPerson() {
    int32_t open = 0;
    for (const auto& stall : toiletPCsList)
        if (stall && stall->isOpenToilet == 2)
            ++open;
    for (const auto& spot : waitPointPCsList)
        if (spot && spot->isOpened == 2)
            ++open;
    const float n = float(open);
    waitNextPerson_Min = std::max(3.0f + n / -5.0f, 0.5f);
    waitNextPerson_Max = std::max(10.0f + n / -1.8f, 2.0f);
}

// The result is a reference to the member buffer freeSpots_, reused to spare an allocation per
// spawn. The next call clears and refills it, so callers must not keep it across another call.
const std::vector<WaitPointPC*>& LevelPC::freeWaitPoints() {
    std::vector<WaitPointPC*>& out = freeSpots_;
    out.clear();
    for (const auto& ref : waitPointPCsList)
        if (WaitPointPC* spot = ref.get(); spot && !spot->isFull && spot->isOpened == 2)
            out.push_back(spot);
    return out;
}

// startPerson dereferences the front of nextPersonPCList without a null check, so dead references
// have to be gone before it does.
void LevelPC::dropDeadPersons() {
    auto dead = [](const Ref<PersonPC>& p) { return !p.alive(); };
    std::erase_if(nextPersonPCList, dead);
    std::erase_if(allPerson, dead);
}

void LevelPC::startPerson() {
    createNextPersons();
    dropDeadPersons();

    const std::vector<WaitPointPC*>& freeSpots = freeWaitPoints();
    if (!nextEnumGenericPersonProperties.empty()) {
        // With every spot full the waiting list would grow by one customer (and a hidden bubble) per
        // spawn for as long as the player stays idle; past the cap no customer is made.
        if (nextPersonPCList.size() < maxWaitingPersons || !freeSpots.empty())
            createNextPerson(nextEnumGenericPersonProperties.front());
        // The kind is used up even when the cap prevented a customer, so the mix moves on while
        // the player is idle.
        nextEnumGenericPersonProperties.erase(nextEnumGenericPersonProperties.begin());
    }

    // A new wait is drawn before the early return below; otherwise waitNextPerson2 would stay
    // negative and update would spawn on every frame while no spot is free.
    waitNextPerson2 = world().random().range(waitNextPerson_Min, waitNextPerson_Max);
    logLine_.assign("PERSON TIME : ").append(floatText(waitNextPerson2)).append("- Min : ");
    logLine_.append(floatText(waitNextPerson_Min)).append(", Max : ").append(floatText(waitNextPerson_Max));
    Log::write(logLine_);

    if (freeSpots.empty() || nextPersonPCList.empty())
        return;
    // New customers are appended at the back, so the front one has waited longest. It may be the
    // customer made a moment ago if nobody else was waiting. Only the spot is random.
    WaitPointPC* spot = freeSpots[world().random().index(freeSpots.size())];
    PersonPC* oldest = nextPersonPCList.front().get();
    nextPersonPCList.erase(nextPersonPCList.begin());
    oldest->walkStartPoint(spot, 0);
}

// Gives the percentage of special requirements, rising with customers served and with open stalls
// and spots. For 5 served and 4 open: 1 + 0.5 + 20 + 12 = 33.5. The cap of 80 leaves at least two
// of the ten drawn slots Normal.
float LevelPC::specialRate(int32_t finished, int32_t openAll) {
    const float f = float(finished);
    const float base = finished <= 2 ? 10.0f : (finished <= 9 ? 20.0f : 30.0f);
    float rate = (std::min(f / 5.0f, 10.0f) + std::min(f / 10.0f, 10.0f)) + (base + 3.0f * float(openAll));
    if (rate >= 80)
        rate = 80;
    return rate;
}

// Keeps the requirement queue filled so that the mix follows the level's progress. Above 7 entries
// nothing happens. At 7 or fewer the queue is cut to its first two and ten new kinds are added,
// giving 12; startPerson takes one per call, so the next redraw comes five spawns later. Until the
// first customer has finished, a single Normal is queued per call.
void LevelPC::createNextPersons() {
    auto& queue = nextEnumGenericPersonProperties;
    const int32_t finished = currentPersonCount_FinishedToilet;
    logLine_.assign("nextEnumGenericPersonProperties : 1-").append(std::to_string(queue.size()));
    Log::write(logLine_);
    if (queue.size() > 7)
        return;
    logLine_.assign("nextEnumGenericPersonProperties : 2-").append(std::to_string(queue.size()));
    Log::write(logLine_);
    if (finished == 0) {
        queue.push_back(Kind::Normal);
        return;
    }
    logLine_.assign("nextEnumGenericPersonProperties : 3-").append(std::to_string(queue.size()));
    Log::write(logLine_);
    if (queue.size() > 2)
        queue.resize(2);

    // sided counts closed stalls too, while openSided, openTyped and openStalls count only those
    // in state 2. The menu below therefore looks at both the level's layout and what is already
    // usable.
    int32_t openStalls = 0, sided = 0, openSided = 0, openTyped = 0, openSpots = 0;
    for (const auto& ref : toiletPCsList) {
        const ToiletPC* stall = ref.get();
        if (!stall)
            continue;
        const bool open = stall->isOpenToilet == 2;
        openStalls += open;
        sided += isSided(stall->direction);
        openSided += open && isSided(stall->direction);
        openTyped += open && stall->enumToiletType != EnumToiletType::Toilet0;
    }
    for (const auto& ref : waitPointPCsList)
        if (ref && ref->isOpened == 2)
            ++openSpots;
    const int32_t openAll = openStalls + openSpots;
    const float rate = specialRate(finished, openAll);

    // Redraw until exactly ceil(rate / 10) of the ten slots are special, at random places.
    Random& random = world().random();
    bool special[10];
    // A rate of 33.5 accepts only 4: 3 fails the lower test (0.3 < 0.335) and 5 fails the upper
    // one (5 is not below 4.35). Because the rate is at most 80, a fitting count within ten slots
    // exists.
    for (;;) {
        int chosen = 0;
        for (bool& s : special) {
            s = rate >= float(random.range(0, 100));
            chosen += s;
        }
        if (float(chosen) / 10 >= rate / 100 && float(chosen) < rate / 10 + 1)
            break;
    }

    // Kinds are repeated in the menu to weight the draw. With 6 customers finished and no other
    // condition met it holds Number, ToiletType, Number, so Number comes up two times in three.
    std::vector<Kind>& menu = requirementChoices_;
    menu.clear();
    if (finished >= 3) {
        menu.push_back(Kind::Number);
        if (finished >= 4) {
            menu.push_back(Kind::ToiletType);
            if (finished >= 6)
                menu.push_back(Kind::Number);
        }
    }
    if (openTyped >= 3) {
        menu.push_back(Kind::ToiletType);
        if (openTyped >= 4) {
            menu.push_back(Kind::ToiletType);
            if (openTyped >= 5)
                menu.push_back(Kind::ToiletType);
        }
    }
    if (sided >= 5)
        menu.push_back(Kind::ToiletType);
    if (openSided >= 2 && sided >= 4)
        menu.push_back(Kind::Direction);
    if (openSided >= 3 && sided >= 4) {
        menu.push_back(Kind::Direction);
        menu.push_back(Kind::DirectionNumber);
    }
    if (openAll >= 11) {
        menu.push_back(Kind::ToiletType);
        if (openAll >= 16)
            menu.push_back(Kind::Number);
    }

    for (int i = 0; i < 10; ++i) {
        // While no condition has put anything in the menu, special slots fall back to Normal; the
        // check also keeps index() from being called with size zero.
        const Kind kind = special[i] && !menu.empty() ? menu[random.index(menu.size())] : Kind::Normal;
        logLine_.assign("ÖZELLİK : Oran : ").append(floatText(rate)).append(", index");
        logLine_.append(std::to_string(i)).append(" - ").append(enumGenericPersonProperties(kind));
        Log::write(logLine_);
        queue.push_back(kind);
    }
}

// Builds one customer for the asked kind and appends it to both lists; it stays without a spot
// until startPerson sends it.
void LevelPC::createNextPerson(EnumGenericPersonProperties enumGenericPersonProperties_) {
    const Kind asked = enumGenericPersonProperties_;
    PersonProperties record = drawPersonProperties(asked);
    // A record that comes back with another kind than asked is replaced by a simpler request:
    // ToiletType and Direction fall back to Number, DirectionNumber first to Direction and then to
    // Number.
    if ((asked == Kind::ToiletType || asked == Kind::Direction) &&
        record.enumGenericPersonProperties != asked) {
        record = drawPersonProperties(Kind::Number);
    } else if (asked == Kind::DirectionNumber && record.enumGenericPersonProperties != asked) {
        record = drawPersonProperties(Kind::Direction);
        if (record.enumGenericPersonProperties != Kind::Direction)
            record = drawPersonProperties(Kind::Number);
    }

    LevelHost* control = host();
    PersonPC* sample = control ? control->customerTemplate() : nullptr;
    if (!sample) {
        Log::warn("Person şablonu yok");
        return;
    }
    // A reused customer still carries its last visit, so resetLike and the template position must
    // be applied before firstSetting gives it the new record.
    PersonPC* person = takeRetiredPerson();
    if (person) {
        person->resetLike(*sample);
        person->node().setPosition(sample->node().position());
    } else {
        SceneNode& made = world().instantiate(sample->node(), &node());
        made.setPosition(sample->node().position());
        person = made.getComponent<PersonPC>();
        if (!person) {
            Log::warn("Person şablonunda PersonPC yok");
            KvFunc::kvDestroyObject(&made);
            return;
        }
    }
    person->firstSetting(*this, record, time1, time2);
    nextPersonPCList.emplace_back(person);
    allPerson.emplace_back(person);
}

// Fills two point lists. vectors leads from the customer's position past the spot's end point and
// through the walk rows into the stall. vectorsExit is listed from the exit point towards the
// stall, the reverse of the way a customer walks out.
void LevelPC::buildRoutes(const Vec3& start, WaitPointPC& waitPoint, ToiletPC& toilet,
                          std::vector<Vec3>& vectors, std::vector<Vec3>& vectorsExit) const {
    const Vec3 P = toilet.pointFirst ? toilet.pointFirst->position() : toilet.node().position();
    const Vec3 Q = toilet.pointEnd ? toilet.pointEnd->position() : P;
    const Vec3 E = waitPoint.pointEnd ? waitPoint.pointEnd->position() : waitPoint.node().position();

    // From the stall outwards: one point per row that lies in front of the previous point.
    std::vector<Vec3> chain;
    Vec3 cursor = P;
    // Rows are taken from last to first, and a row counts only if its first point has a smaller z
    // than the cursor. With the stall at z 10 and rows at 2, 5 and 12, the 12 is skipped and the
    // chain becomes 5, then 2.
    for (size_t r = walkPoints.size(); r-- > 0;) {
        const auto& row = walkPoints[r];
        if (row.empty() || !row.front() || !(cursor.z > row.front()->position().z))
            continue;
        Vec3 nearest(0);
        float best = 1000;
        for (const auto& point : row) {
            if (!point)
                continue;
            const float d = glm::distance(cursor, point->position());
            if (d < best) {
                best = d;
                nearest = point->position();
            }
        }
        chain.push_back(nearest);
        cursor = nearest;
    }
    if (chain.empty()) {
        // Level data without a row in front of this stall; walk straight in rather than fail.
        Log::warn("Toilet önünde yürüme noktası yok: " + std::to_string(toilet.toiletIndex));
        chain.push_back(P);
    }
    const Vec3 F = chain.front();
    const Vec3 L = chain.back();
    // S keeps the spot's depth and takes the x of the outermost chain point, so the customer first
    // moves sideways and then heads up the rows.
    const Vec3 S(L.x, E.y, E.z);

    vectors.clear();
    vectors.push_back(start);
    vectors.push_back(E);
    vectors.push_back(S);
    // The chain was collected from the stall outwards, so it is read backwards to lead inwards.
    // Two chain points give a route of nine points.
    for (size_t i = chain.size(); i-- > 0;)
        vectors.push_back(chain[i]);
    vectors.push_back(Vec3(F.x, P.y, P.z));
    vectors.push_back(P);
    vectors.push_back(Q);
    vectors.push_back(Q);

    Vec3 X(0);
    if (parentExitPoint) {
        float best = 100000;
        for (size_t i = 0; i < parentExitPoint->childCount(); ++i) {
            const Vec3 p = parentExitPoint->child(i)->position();
            // The exit is the one nearest to S, the point where the way back leaves the rows, and
            // not the one nearest to the stall.
            const float d = glm::distance(S, p);
            if (d < best) {
                best = d;
                X = p;
            }
        }
    }
    vectorsExit.clear();
    vectorsExit.push_back(X);
    vectorsExit.push_back(S);
    for (size_t i = chain.size(); i-- > 0;)
        vectorsExit.push_back(chain[i]);
    vectorsExit.push_back(Vec3(F.x, P.y, P.z));
    vectorsExit.push_back(P);
}

// Sends the customer on this spot to the stall. The customer and the routes are taken from the
// spot before unload_waitPoint is called, and the selection is cleared so it no longer points at a
// spot whose customer has gone.
void LevelPC::walkingPersonToToilet(WaitPointPC& waitPoint, ToiletPC& toilet) {
    PersonPC* customer = PersonPC::of(waitPoint.connectedPersonPC.get());
    if (!customer) {
        Log::warn("WaitPoint üzerinde Person yok: " + std::to_string(waitPoint.index));
        return;
    }
    customer->stopWaiting();

    std::vector<Vec3> vectors;
    std::vector<Vec3> vectorsExit;
    buildRoutes(customer->node().position(), waitPoint, toilet, vectors, vectorsExit);
    customer->walkToToilet(std::move(vectors), toilet, std::move(vectorsExit));

    selectedWaitPointPC = nullptr;
    waitPoint.unload_waitPoint();
    waitPoint.animationPercentEnd();
}

void LevelPC::onCatchEnter(KVCatch& kvCatch, TriggerVolume& other, EnumCatchType /*catchType*/,
                           EnumCatchType catchTypeOther) {
    // Acts only when a Person volume enters a DestroyPerson volume; other contacts are ignored. A
    // receiver that is not a PersonPC fails the cast and is skipped.
    if (catchTypeOther != EnumCatchType::Person || kvCatch.catchType != EnumCatchType::DestroyPerson)
        return;
    KVCatch* otherCatch = KVCatch::of(other);
    KV_CatchReceiver* receiver = otherCatch ? otherCatch->catchReceiver.get() : nullptr;
    auto* person = dynamic_cast<PersonPC*>(receiver);
    if (person)
        reachedExit(*person);
}

void LevelPC::reachedExit(PersonPC& person) {
    // The mode check keeps customers who merely cross the exit volume on their way in from being
    // removed.
    if (person.isDestroyed() || !isLeaving(person))
        return;
    const auto same = [&person](const Ref<PersonPC>& p) { return p.get() == &person; };
    std::erase_if(allPerson, same);
    std::erase_if(nextPersonPCList, same);
    // A video result that arrives later looks up personAds; clearing it keeps that result from
    // acting on a customer who has left or is being reused.
    if (personAds == &person)
        personAds = nullptr;
    // Kept for the next arrival instead of destroyed: copying the template is most of a frame's cost.
    person.retire();
    retiredPersons_.emplace_back(&person);
}

// Hands out the most recently retired customer first and discards references whose object has
// since gone. Null tells createNextPerson to clone the template.
PersonPC* LevelPC::takeRetiredPerson() {
    while (!retiredPersons_.empty()) {
        PersonPC* person = retiredPersons_.back().get();
        retiredPersons_.pop_back();
        if (person && !person->isDestroyed())
            return person;
    }
    return nullptr;
}

// Ends the level once; the flag is set first, so a repeated call does nothing. Customers already
// leaving keep their walk, the others drop timers and animation and are sent off without a spot.
void LevelPC::gameEnd() {
    if (isGameEnded)
        return;
    isGameEnded = true;
    if (nextAreaTrf)
        nextAreaTrf->setActive(false);
    isPlay = false;
    selectedWaitPointPC = nullptr;

    // The loop runs over a copy, so a change to allPerson during these calls cannot invalidate the
    // iteration.
    const std::vector<Ref<PersonPC>> people = allPerson;
    for (const auto& ref : people) {
        PersonPC* person = ref.get();
        if (!person || person->isDestroyed() || isLeaving(*person))
            continue;
        person->stopTimers();
        person->stopAnimation();
        person->walkStartPoint(nullptr, 6);
    }
    for (const auto& spot : waitPointPCsList)
        if (spot) {
            spot->isPlay = false;
            spot->closeWaitPoint_GameEnd();
        }
    for (const auto& stall : toiletPCsList)
        if (stall)
            stall->isPlay = false;
    // Doors close after a delay of 0.5, separately from the stop of play above.
    world().scheduler().invoke(*this, &LevelPC::closeToiletDoors_GameEnd, 0.5f);
}

void LevelPC::closeToiletDoors_GameEnd() {
    for (const auto& stall : toiletPCsList) {
        if (!stall)
            continue;
        stall->isPlay = false;
        if (ToiletTypePC* variant = stall->selectToiletTypePC.get())
            variant->closedToilet();
    }
}

} // namespace sk
