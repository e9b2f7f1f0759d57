// The unlock pass that offers the next stalls and spots area by area, the camera moves between areas,
// the bubble scale, the level finish and the unlock-record evaluation.

#include "level/LevelPC.h"

#include "customers/PersonPC.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/WorldText.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIRect.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "level/LevelRoot.h"
#include "presentation/GameFeedback.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"

#include <algorithm>

namespace sk {

namespace {

// Where a HUD node sits on screen: its rectangle's centre when it is laid out as a UI element.
Vec2 screenPositionOfUi(SceneNode& node) {
    if (auto* rect = node.getComponent<UIRect>())
        return rect->screenRect().center();
    // Without a UIRect the node's x and y are taken directly as screen coordinates.
    const Vec3 p = node.position();
    return Vec2(p.x, p.y);
}

std::string vec2Text(Vec2 v, std::string (*num)(float)) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "(" + std::string.
    std::string text = "(";
    text += num(v.x);
    text += ", ";
    text += num(v.y);
    text += ")";
    return text;
}

} // namespace

// Decides what the player is offered next. Stalls and spots go from 0 (closed) to 1 (offered) to 2
// (open). Each pass saves, recounts and offers at most one closed element of the current area, or
// moves on to the next area when nothing there is closed. The loop ends when two money offers
// stand, when nothing is closed any more, when the next area has no camera position, or by chance
// after an offer.
void LevelPC::openControlProperties(JsonLevelProperties::EnumOpenType /*openType*/, int32_t /*index*/) {
    if (isGameEnded)
        return;
    Random& random = world().random();
    for (;;) {
        // Saving at the top of each pass stores the offer or area change made by the pass before
        // it.
        saveLevel();
        // The stored index can be negative before the first camera move. Area 0 then differs from
        // it, so the camera is placed there further down.
        int32_t area = std::max(currentCameraPositionIndex, 0);
        set_waitNextPerson();

        int32_t closedAll = 0, closedHere = 0, openStalls = 0, openSpots = 0, readyForMoney = 0;
        std::vector<ToiletPC*> stallCandidates;
        std::vector<WaitPointPC*> spotCandidates;
        for (const auto& ref : toiletPCsList) {
            ToiletPC* stall = ref.get();
            if (!stall)
                continue;
            closedAll += stall->isOpenToilet == 0;
            closedHere += stall->isOpenToilet == 0 && stall->cameraIndex == area;
            openStalls += stall->isOpenToilet == 2;
            // Offers that need a video are left out of this count, so they do not use up the two
            // places for money offers.
            readyForMoney += stall->isOpenToilet == 1 && stall->openedType != 2;
            if (stall->isOpenToilet == 0 && stall->cameraIndex == area)
                stallCandidates.push_back(stall);
        }
        for (const auto& ref : waitPointPCsList) {
            WaitPointPC* spot = ref.get();
            if (!spot)
                continue;
            closedAll += spot->isOpened == 0;
            closedHere += spot->isOpened == 0 && spot->cameraIndex == area;
            openSpots += spot->isOpened == 2;
            readyForMoney += spot->isOpened == 1 && spot->openedType != 2;
            if (spot->isOpened == 0 && spot->cameraIndex == area)
                spotCandidates.push_back(spot);
        }

        // closedAll covers all areas, so the finish opens only when every stall and spot has at
        // least been offered; they need not be bought yet.
        if (closedAll == 0) {
            openLevelFinish_NextLevel(true, true);
            return;
        }
        if (readyForMoney >= 2)
            return;

        bool advanced = false;
        bool videoOnly = false;
        bool offerStall = false;
        if (stallCandidates.empty() && spotCandidates.empty()) {
            advanced = true;
            area += 1;
        } else if (spotCandidates.empty()) {
            offerStall = true;
        } else if (!stallCandidates.empty()) {
            // The more stalls there are per spot, the likelier a spot is offered. With 2 open
            // spots, 7 open stalls give 40 (7 > 6), 5 give 60 (5 > 4) and 4 give 75. The stall is
            // chosen when the draw is below the threshold.
            const int threshold = openStalls > 3 * openSpots ? 40 : (openStalls > 2 * openSpots ? 60 : 75);
            offerStall = random.range(0, 100) < threshold;
        }
        if (!advanced) {
            // A value of 1 offers elements in list order; any other value picks at random among
            // the area's closed ones.
            const bool inOrder = levelProperties.elemanlarSiraylaMiAcilsin == 1;
            if (offerStall) {
                ToiletPC* stall =
                    inOrder ? stallCandidates.front() : stallCandidates[random.index(stallCandidates.size())];
                stall->isOpenToilet = 1;
                stall->openControlToilet();
                videoOnly = stall->openedType == 2;
            } else {
                WaitPointPC* spot =
                    inOrder ? spotCandidates.front() : spotCandidates[random.index(spotCandidates.size())];
                spot->isOpened = 1;
                spot->openControlWaitPoint();
                videoOnly = spot->openedType == 2;
            }
        }

        if (area < int32_t(cameraSetPositions.size())) {
            if (area != currentCameraPositionIndex)
                setCameraIndexPosition(area, true);
            // The next pass takes its area from this field, so it must be updated before
            // continuing. An area with nothing closed is then passed over in the same way, one per
            // pass.
            currentCameraPositionIndex = area;
        } else {
            // Closed elements in an area without a camera position can never be reached; going on
            // would look at the same area for ever.
            Log::warn("Kamera pozisyonu yok, alan: " + std::to_string(area));
            return;
        }

        // Moving on offered nothing, and a video offer gives nothing to buy with money, so another
        // pass follows without a draw.
        if (advanced || videoOnly)
            continue;
        // closedHere was counted before this pass made its offer, so 2 means one more closed
        // element remains here. A draw below 75 then adds a second offer.
        if (closedHere >= 2 && random.range(0, 100) < 75)
            continue;
        return;
    }
}

// Checks the index and the reference, then moves the camera. Area 0 is reached by a jump even when
// animation is asked for, since it is the first view and has nothing to travel from.
void LevelPC::setCameraIndexPosition(int32_t camIndex, bool isAnimation) {
    Log::write("index:: " + std::to_string(camIndex));
    if (camIndex < 0 || size_t(camIndex) >= cameraSetPositions.size() ||
        !cameraSetPositions[size_t(camIndex)]) {
        Log::warn("Kamera pozisyonu yok: " + std::to_string(camIndex));
        return;
    }
    moveCamera(*cameraSetPositions[size_t(camIndex)], isAnimation && camIndex != 0);
}

// Bubble size is measured through the camera, so it is recomputed once the camera has arrived: at
// once after a jump, or when the position tween completes.
void LevelPC::moveCamera(SceneNode& target, bool animated) {
    Camera* camera = world().mainCamera();
    if (!camera)
        return;
    SceneNode& cameraNode = camera->node();
    if (animated) {
        // The tweens belong to the camera, which outlives the level: the callback checks the level.
        Ref<LevelPC> self(this);
        Tweens::move(cameraNode, target.position(), cameraMoveSeconds)->onComplete([self] {
            if (LevelPC* level = self.get(); level && !level->isDestroyed())
                level->bubleSizeControl();
        });
        Tweens::rotate(cameraNode, target.eulerAngles(), cameraTurnSeconds);
    } else {
        cameraNode.setPosition(target.position());
        cameraNode.setEulerAngles(target.eulerAngles());
        bubleSizeControl();
    }
}

// Fits the customers' bubbles to the current view. The on-screen distance between two level
// anchors is divided by the distance between two control points on the HUD's sample bubble, using
// x only. Spans of 130 and 200 give 0.65; 300 and 200 give 1.5, which is held at 1.3. If any of
// the nodes is missing, the previous size stays.
void LevelPC::bubleSizeControl() {
    SceneNode* point1 = node().find("BubbleSizeControlPoint");
    SceneNode* point2 = node().find("BubbleSizeControlPoint2");
    Camera* camera = world().mainCamera();
    PanelGame* panelGame = gamePanel();
    SceneNode* sample = panelGame ? panelGame->sampleBubble.get() : nullptr;
    SceneNode* control1 = sample ? sample->find("ControlPoint") : nullptr;
    SceneNode* control2 = sample ? sample->find("ControlPoint2") : nullptr;
    if (!point1 || !point2 || !camera || !control1 || !control2)
        return;

    const Vec3 p1 = camera->worldToScreenPoint(point1->position());
    const Vec3 p2 = camera->worldToScreenPoint(point2->position());
    const Vec2 q1 = screenPositionOfUi(*control1);
    const Vec2 q2 = screenPositionOfUi(*control2);
    const Vec2 anchorSpan = Vec2(p1) - Vec2(p2);
    const Vec2 controlSpan = q1 - q2;
    // Coinciding control points would mean dividing by zero, so the size is left unchanged.
    if (controlSpan.x == 0) {
        Log::warn("Fark : bubble control points coincide");
        return;
    }
    bubbleSize = std::min(anchorSpan.x / controlSpan.x, 1.3f);
    Log::write("Fark : " + vec2Text(anchorSpan, &LevelPC::floatText) + "-" +
               vec2Text(controlSpan, &LevelPC::floatText) + " size: " + floatText(bubbleSize));

    // Bubbles that already exist are eased to the new size; customers without one are skipped.
    for (const auto& ref : allPerson)
        if (PersonPC* person = ref.get(); person && person->state().bubble)
            Tweens::scale(*person->state().bubble, Vec3(bubbleSize), 0.8f);
}

// isOpened shows the finish with its price, and isControl adjusts its look to the money held. With
// a price of 500, 499 leaves it faded at 0.35 with Back2 hidden, while 500 shows it fully with
// Back2 active.
void LevelPC::openLevelFinish_NextLevel(bool isOpened, bool isControl) {
    SceneNode* finish = nextAreaTrf.get();
    if (!finish)
        return;
    const int32_t v = levelProperties.nextLevelValue;
    const SceneNode* back2Before = finish->find("Back2");
    // Read before anything changes, so the comparison at the end sees only the step from not ready
    // to ready, and repeated calls do not replay the feedback.
    const bool wasReady = back2Before && back2Before->activeInHierarchy();
    SceneNode* textMoney = finish->find("TextMoney");
    // Once the level has ended the finish stays closed: it can be completed only once.
    if (isOpened && !isGameEnded) {
        finish->setActive(true);
        if (textMoney)
            if (auto* text = textMoney->getComponent<WorldText>())
                text->text = std::to_string(v);
    }
    if (isControl) {
        const float alpha = moneyTotal < v ? 0.35f : 1.0f;
        const Rgba colour(1, 1, 1, alpha);
        if (textMoney)
            if (auto* text = textMoney->getComponent<WorldText>())
                text->color = colour;
        if (SceneNode* label = finish->find("Text"))
            if (auto* text = label->getComponent<WorldText>())
                text->color = colour;
        if (SceneNode* back1 = finish->find("Back1"))
            if (auto* mesh = back1->getComponent<MeshRenderer>()) {
                // A white tint over the plate: its own colour stays, only the alpha follows the money.
                Rgba& plate = mesh->instanceMaterial()->color;
                plate.a = alpha;
            }
        if (SceneNode* back2 = finish->find("Back2"))
            back2->setActive(moneyTotal >= v);
    }
    // The finish lighting up in play, shown and affordable, is a moment of its own.
    const SceneNode* back2 = finish->find("Back2");
    if (!wasReady && back2 && back2->activeInHierarchy() && isPlay && !isGameEnded)
        GameFeedback::moment(mc.get(), GameFeedback::Moment::FinishReady);
}

// Applies the level's unlock records that wait for this element, matched by type and index. Used
// records are collected and removed afterwards. LevelFinish records, and Camera records that are
// not Set, stay in the list and are looked at again on later calls.
void LevelPC::openControlProperties2(JsonLevelProperties::EnumOpenType openType, int32_t index) {
    using OpenType = JsonLevelProperties::EnumOpenType;
    using Return = JsonLevelProperties::EnumReturnType;
    auto& records = levelProperties.openControlValues;
    std::vector<size_t> marked;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        if (record.type != openType || record.index != index)
            continue;
        // Uses the same scale as the fixtures: Open is 2, Ready is 1, anything else 0. The
        // comparisons below only raise a state, so a Ready record cannot turn an open stall back
        // into an offer.
        const int32_t state =
            record.enumReturn == Return::Open ? 2 : (record.enumReturn == Return::Ready ? 1 : 0);
        // A negative index2 becomes a huge value here, so each use first tests record.index2
        // itself.
        const auto at = size_t(record.index2);
        switch (record.type2) {
        case OpenType::Toilet:
            if (record.index2 >= 0 && at < toiletPCsList.size() && toiletPCsList[at] &&
                toiletPCsList[at]->isOpenToilet < state) {
                toiletPCsList[at]->isOpenToilet = state;
                toiletPCsList[at]->openControlToilet();
            }
            // The record counts as used even if its target is missing or already at that state.
            marked.push_back(i);
            break;
        case OpenType::WaitPoint:
            if (record.index2 >= 0 && at < waitPointPCsList.size() && waitPointPCsList[at] &&
                waitPointPCsList[at]->isOpened < state) {
                waitPointPCsList[at]->isOpened = state;
                waitPointPCsList[at]->openControlWaitPoint();
            }
            marked.push_back(i);
            break;
        case OpenType::Camera:
            if (record.enumReturn == Return::Set) {
                // Moves only the view; currentCameraPositionIndex, which decides the area for new
                // offers, stays as it was.
                if (record.index2 >= 0 && at < cameraSetPositions.size() && cameraSetPositions[at])
                    moveCamera(*cameraSetPositions[at], record.index2 != 0);
                marked.push_back(i);
            }
            break;
        case OpenType::LevelFinish:
            if (record.enumReturn == Return::Open)
                openLevelFinish_NextLevel(true, true);
            break;
        }
    }
    // Erasing from the back keeps the remaining positions valid. With 1 and 4 marked, removing 1
    // first would shift the record at 4 to 3.
    for (size_t k = marked.size(); k-- > 0;)
        records.erase(records.begin() + std::ptrdiff_t(marked[k]));
    // Records may have opened stalls or spots, so the spawn interval is derived again from the new
    // count.
    set_waitNextPerson();
}

} // namespace sk
