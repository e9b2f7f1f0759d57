// The player's taps on spots, stalls and their buy buttons; purchases with money or a rewarded video;
// the ad customer.

#include "level/LevelPC.h"

#include "customers/PersonPC.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "level/LevelHost.h"
#include "level/LevelRoot.h"
#include "level/PriceCoin.h"
#include "presentation/GameFeedback.h"
#include "services/KVAds.h"

#include <memory>

namespace sk {

// Turns taps on spots, stalls and the ad customer into selections, money purchases or rewarded
// videos. For spots and stalls, index 0 is a plain tap, 1 the money button and 2 the video button.
// A video request carries a type (1 stall, 2 spot, 3 ad customer) and an index, and its answer
// comes back through showRewardedVideo's handler to rewardedVideoResult, which opens the fixture
// or resumes the customer. Purchases are charged first, then opened, saved and reported. Once
// isGameEnded is set, no tap or video opens a fixture.
void LevelPC::clickedWaitPoint(WaitPointPC& waitPoint_, int32_t index) {
    Log::write("Wait Point tıklandı : " + std::to_string(index));
    // A finished level sells nothing and sends nobody: its customers are already on their way out.
    if (isGameEnded)
        return;
    switch (index) {
    case 2:
        rewardedVideo(2, waitPoint_.index);
        break;
    case 1:
        // An exact amount is enough: with a price of 50, 50 buys and 49 is refused with nothing
        // charged.
        if (moneyTotal < waitPoint_.openedMoney) {
            waitPoint_.errorTrfFlash();
            PriceCoin::refuseOn(waitPoint_.node());
            return;
        }
        addMoney(-waitPoint_.openedMoney);
        GameFeedback::moment(mc.get(), GameFeedback::Moment::Purchase);
        waitPoint_.openWaitPoint();
        // The pass wrote the snapshot before the spot was marked open; store the open spot and the new
        // offers too, so a game closed now resumes with what was paid for.
        saveLevel();
        sendReport(12, "WaitPoint Parayla Açıldı: WaitPointIndex: " + std::to_string(waitPoint_.index));
        break;
    case 0:
        selectedWaitPointPC = nullptr;
        // The other spots are deselected before clicked() runs; afterwards it would also undo the
        // selection just made.
        unSelectWaitPoint();
        waitPoint_.clicked();
        break;
    default:
        break;
    }
}

// Works like the spot version, but a plain tap leaves selectedWaitPointPC alone, so the spot
// chosen earlier is still known when the stall handles the tap.
void LevelPC::clickedToilet(ToiletPC& toilet_, int32_t index) {
    Log::write("Toilet tıklandı : " + std::to_string(index));
    if (isGameEnded)
        return;
    switch (index) {
    case 2:
        rewardedVideo(1, toilet_.toiletIndex);
        break;
    case 1:
        if (moneyTotal < toilet_.openedMoney) {
            toilet_.errorTrfFlash();
            PriceCoin::refuseOn(toilet_.node());
            return;
        }
        addMoney(-toilet_.openedMoney);
        GameFeedback::moment(mc.get(), GameFeedback::Moment::Purchase);
        toilet_.openToilet();
        // Saved again after opening, for the same reason as in clickedWaitPoint: the stored state
        // must include the stall that was paid for.
        saveLevel();
        sendReport(11, "Toilet Parayla Açıldı: ToiletIndex: " + std::to_string(toilet_.toiletIndex));
        break;
    case 0:
        toilet_.clicked();
        break;
    default:
        break;
    }
}

void LevelPC::unSelectWaitPoint() {
    selectedWaitPointPC = nullptr;
    for (const auto& spot : waitPointPCsList)
        if (spot)
            spot->unSelect();
}

// A customer of another type becomes null in the cast, and the overload below ignores null.
void LevelPC::clickedPersonAds(int32_t index, FixtureCustomer* person) {
    clickedPersonAds(index, dynamic_cast<PersonPC*>(person));
}

void LevelPC::clickedPersonAds(int32_t index, PersonPC* person) {
    if (!person)
        return;
    WaitPointPC* spot = person->state().connectedWaitPointPC.get();
    // 0 is the player's tap, while 1 and 2 are sent by rewardedVideoResult for a watched and an
    // unwatched video.
    switch (index) {
    case 0:
        // Readiness is checked before the customer is halted; otherwise a customer could stand
        // still with no video whose result would release it.
        if (!rewardedVideoReady()) {
            videoReklamKontrol();
            return;
        }
        person->setStop(true);
        if (spot)
            spot->isPercentAnimation = false;
        // The type 3 request passes index 0 and does not identify the customer, so personAds must
        // be set before the request goes out.
        personAds = person;
        rewardedVideo(3, 0);
        break;
    case 1:
        person->showAdUnlocked();
        // Replays a plain tap on the customer's spot, so unlocking also selects the spot.
        if (spot)
            clickedWaitPoint(*spot, 0);
        sendReport(41, "Person Reklamla Açıldı: Money: " +
                           std::to_string(person->state().personProperties.money));
        break;
    case 2:
        person->setStop(false);
        if (spot)
            spot->isPercentAnimation = true;
        break;
    default:
        break;
    }
}

void LevelPC::rewardedVideo(int32_t type, int32_t index) {
    if (!rewardedVideoReady()) {
        videoReklamKontrol();
        return;
    }
    showRewardedVideo(type, index);
}

// A watched video gives its reward only while the level is running. videoReklamKontrol runs at the
// end for either outcome.
void LevelPC::rewardedVideoResult(int32_t type, int32_t index, bool watched) {
    const std::string what = std::to_string(type) + " - " + std::to_string(index);
    if (watched) {
        Log::write("ödülü verelim artık : " + what);
        if (!isGameEnded)
            GameFeedback::moment(mc.get(), GameFeedback::Moment::Reward);
        if (isGameEnded) {
            // The level was finished while the video played: nothing more is sold or served.
        } else if (type == 3) {
            clickedPersonAds(1, personAds.get());
        } else if (type == 2) {
            // The index has made a round trip through the ad service, so both its range and the
            // reference are checked before use.
            if (index >= 0 && size_t(index) < waitPointPCsList.size() && waitPointPCsList[size_t(index)]) {
                waitPointPCsList[size_t(index)]->openWaitPoint();
                saveLevel();
                sendReport(22, "WaitPoint Reklamla: WaitPointIndex: " + std::to_string(index));
            }
        } else if (type == 1) {
            if (index >= 0 && size_t(index) < toiletPCsList.size() && toiletPCsList[size_t(index)]) {
                toiletPCsList[size_t(index)]->openToilet();
                saveLevel();
                sendReport(21, "Toilet Reklamla Açıldı: ToiletIndex: " + std::to_string(index));
            }
        }
    } else {
        Log::write("ödülü vermeyelim  : " + what);
        // Not tied to isGameEnded: a customer halted for the video is released after the level's
        // end as well.
        if (type == 3)
            clickedPersonAds(2, personAds.get());
    }
    videoReklamKontrol();
}

// The codes passed in tell the case apart: 11 and 12 are a stall and a spot bought with money, 21
// and 22 the same by video, 41 the ad customer. Without a host nothing is sent.
void LevelPC::sendReport(int32_t code, const std::string& head) {
    LevelHost* control = host();
    if (!control)
        return;
    const std::string info =
        head + ", Level Number: " + std::to_string(levelNumber) +
        "Level Number Ground : " + std::to_string(levelProperties.levelGameGroundNumber) +
        ", Level String: " + std::to_string(levelProperties.levelNumber);
    control->sendToServer(code, levelNumber, levelProperties.levelNumber, info);
}

bool LevelPC::rewardedVideoReady() const {
    const LevelRoot* m = mc.get();
    const KVAds* ads = m ? m->rewardedAds() : nullptr;
    return ads && ads->reklamHazirMi();
}

void LevelPC::showRewardedVideo(int32_t type, int32_t index) {
    LevelRoot* m = mc.get();
    KVAds* ads = m ? m->rewardedAds() : nullptr;
    if (!ads)
        return;
    // The video is requested before the request number is read, so the number captured below
    // belongs to this request.
    ads->reklamiGosterRewarded(type, index, levelNumber, "");
    // The handler answers this request only, once, and only while this level lives: it removes itself
    // at its first call, and a call for an older request (whose show failed) or for a level that has
    // gone changes nothing.
    const int32_t request = ads->rewardedRequestNumber();
    const Ref<LevelPC> level(this);
    const Ref<KVAds> adsRef(ads);
    // The handler needs its own id to remove itself, but the id exists only once addEvent has
    // returned. The shared integer is captured first and filled in afterwards.
    auto id = std::make_shared<int32_t>(0);
    *id =
        ads->addEvent_delegate_rewardedAds([level, adsRef, request, id](int32_t t, int32_t i, bool watched) {
            KVAds* a = adsRef.get();
            if (a)
                a->removeEvent_delegate_rewardedAds(*id);
            if (!a || a->rewardedRequestNumber() != request)
                return;
            if (LevelPC* live = level.alive() ? level.get() : nullptr)
                live->rewardedVideoResult(t, i, watched);
        });
}

void LevelPC::videoReklamKontrol() {
    if (LevelHost* control = host())
        control->videoReklamKontrol();
}

} // namespace sk
